// TFilterExpression: the filter text of a data set, parsed once and then
// evaluated against the current record.
//
// Grammar (keywords without regard to case):
//   expr    := and { OR and }
//   and     := not { AND not }
//   not     := NOT not | '(' expr ')' | operand compare operand | operand IS [NOT] NULL
//   compare := '=' | '<>' | '!=' | '<' | '>' | '<=' | '>=' | LIKE
//   operand := field name | [field name] | "field name" | 'text' | number | NULL | TRUE | FALSE
// Texts double their quote to hold one. LIKE takes '%' or '*' for any run
// and '_' or '?' for one character. A comparison with NULL on either side is
// false. A literal compared with a field is converted to the field's kind
// first; a literal that does not convert makes the comparison false.
#pragma once

#include <memory>
#include <string_view>

namespace vr {

class TDataSet;

class TFilterExpression {
 public:
  // Parses the text; EDatabaseError naming the position on bad text.
  explicit TFilterExpression(std::string_view text);
  ~TFilterExpression();
  TFilterExpression(const TFilterExpression&) = delete;
  TFilterExpression& operator=(const TFilterExpression&) = delete;

  // True when the current record of the data set passes. EDatabaseError
  // when the text names a field the data set lacks.
  bool Evaluate(const TDataSet& ds) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace vr
