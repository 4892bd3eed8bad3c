// The run the record dialogs of the data-source and project pages share: the
// dialog edits a copy of the caller's record and gives it back only on OK.
#pragma once

#include <QtWidgets/QDialog>

namespace vr {

// `load` puts the record into the dialog's fields; after OK `save` reads
// them into the dialog's copy (`copy`), which then replaces the record.
// Answers whether OK closed the dialog; on Cancel the record is untouched.
template <class Form, class Record>
bool RunOnCopy(Form& form, Record& record, void (Form::*load)(const Record&), void (Form::*save)(), Record Form::*copy) {
  (form.*load)(record);
  if (form.exec() != QDialog::Accepted) return false;
  (form.*save)();
  record = form.*copy;
  return true;
}

}  // namespace vr
