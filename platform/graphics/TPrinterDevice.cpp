// The installed factory of the system's printer device.
#include "platform/graphics/TPrinterDevice.h"

namespace vr {
namespace {
// Process-wide: the Qt backend installs it at start-up.
TPrinterDeviceFactory& InstalledFactory() {
  static TPrinterDeviceFactory factory = nullptr;
  return factory;
}
}  // namespace

TPrinterDeviceFactory InstallPrinterDeviceFactory(TPrinterDeviceFactory factory) {
  TPrinterDeviceFactory previous = InstalledFactory();
  InstalledFactory() = factory;
  return previous;
}

std::unique_ptr<TPrinterDevice> CreateSystemPrinterDevice() {
  TPrinterDeviceFactory factory = InstalledFactory();
  return factory ? factory() : nullptr;
}

}  // namespace vr
