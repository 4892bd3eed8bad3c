// TvrTextExportRegistrar.
#include "output/TvrTextExportRegistrar.h"

#include "output/TvrCSVExport.h"

namespace vr {

// Creates the text filter before the CSV one, the order of the members, and frees them in reverse.
TvrTextExportRegistrar::TvrTextExportRegistrar()
    : text_(std::make_unique<TvrTextExport>()), csv_(std::make_unique<TvrCSVExport>()) {
  csv_->Delimiter = ';';
}

// Defined here because the header only forward-declares the filters, and unique_ptr needs their
// complete types to delete them.
TvrTextExportRegistrar::~TvrTextExportRegistrar() = default;

}  // namespace vr
