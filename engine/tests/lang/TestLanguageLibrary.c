/* A language library for the tests: it has id 1 and 55201, and lacks 55200. */
#include <string.h>

int Vessa_LoadString(int id, char* buffer, int size) {
  const char* text = 0;
  if (id == 1) text = "Test language";
  if (id == 55201) text = "Report (lang):";
  if (!text || size <= 0) return 0;
  strncpy(buffer, text, (size_t)size - 1);
  buffer[size - 1] = 0;
  return (int)strlen(buffer);
}
