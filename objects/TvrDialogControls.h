// The standard controls of dialog pages: each kind wraps one control and
// adds its own properties, script names and record fields to those of
// TvrStdControl.
#pragma once

#include "objects/TvrStdControl.h"

namespace vr {

// Combo box records with this format value or more store the style as it
// is; from kComboOldStyleFormat they store the old numbering (0, 1, 2);
// below it they have no style byte.
inline constexpr int kComboStyleFormat = 21;
inline constexpr int kComboOldStyleFormat = 11;
inline constexpr uint8_t kComboRecordSubFormat = 1;

// A control with lines or items that scripts reach as a string list under
// a prefix (Memo1.Lines.Add, ListBox1.Items.Clear ...); the control follows
// when a call changed them.
class TvrListControl : public TvrStdControl {
 public:
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;

 protected:
  TvrListControl(TvrControlKind kind, const char* itemsPrefix) : TvrStdControl(kind), itemsPrefix_(itemsPrefix) {}

 private:
  const char* itemsPrefix_;
};

class TvrLabelControl : public TvrStdControl {
 public:
  VR_CLASS_NAME(TvrLabelControl)
  TvrLabelControl();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void Draw(TCanvas& canvas) override;
  // An auto-sized label gives the object the size of its caption.
  void ApplyAutoSize();
};

class TvrEditControl : public TvrStdControl {
 public:
  VR_CLASS_NAME(TvrEditControl)
  TvrEditControl();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
};

class TvrMemoControl : public TvrListControl {
 public:
  VR_CLASS_NAME(TvrMemoControl)
  TvrMemoControl();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
};

class TvrButtonControl : public TvrStdControl {
 public:
  VR_CLASS_NAME(TvrButtonControl)
  TvrButtonControl();
  // Stores the result and makes the button the default (1) or the cancel
  // (2) button.
  void SetModalResult(int value);
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
};

// The check box and the radio button share their record and names.
class TvrCheckControlBase : public TvrStdControl {
 public:
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;

 protected:
  using TvrStdControl::TvrStdControl;
};

class TvrCheckBoxControl : public TvrCheckControlBase {
 public:
  VR_CLASS_NAME(TvrCheckBoxControl)
  TvrCheckBoxControl();
};

class TvrRadioButtonControl : public TvrCheckControlBase {
 public:
  VR_CLASS_NAME(TvrRadioButtonControl)
  TvrRadioButtonControl();
};

class TvrListBoxControl : public TvrListControl {
 public:
  VR_CLASS_NAME(TvrListBoxControl)
  TvrListBoxControl();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
};

class TvrComboBoxControl : public TvrListControl {
 public:
  VR_CLASS_NAME(TvrComboBoxControl)
  TvrComboBoxControl();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  // The style a record's byte stands for, by the record's format value.
  static uint8_t StyleOfRecord(int formatValue, uint8_t stored);
};

class TvrDateEditControl : public TvrStdControl {
 public:
  VR_CLASS_NAME(TvrDateEditControl)
  TvrDateEditControl();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
};

}  // namespace vr
