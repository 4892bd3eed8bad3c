// The data of a field dragged from the field list (TInsFieldsForm) onto a
// report page: in-process only, under a MIME type of our own, holding the
// field reference as the page makes its text object from it,
// DataSet."Field", as the system's text bytes.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <memory>

#include "platform/rtl/AnsiString.h"

namespace vr {

// The MIME type of a dragged field; the page surface accepts drops of it.
inline constexpr const char* kFieldDragMimeType = "application/x-vessa-report-field";

inline std::unique_ptr<QMimeData> MakeFieldDragData(const AnsiString& dragText) {
  auto data = std::make_unique<QMimeData>();
  data->setData(kFieldDragMimeType, QByteArray(dragText.data(), static_cast<qsizetype>(dragText.size())));
  return data;
}

// The field reference of a drop; false when the data is not a dragged field.
inline bool ReadFieldDragData(const QMimeData& data, AnsiString& dragText) {
  if (!data.hasFormat(kFieldDragMimeType)) return false;
  const QByteArray bytes = data.data(kFieldDragMimeType);
  dragText.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

}  // namespace vr
