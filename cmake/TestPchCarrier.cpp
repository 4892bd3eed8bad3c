// The program that makes one of the test programs' precompiled headers
// (cmake/Vessa.cmake): it is built for its header alone and never run.
int main() { return 0; }
