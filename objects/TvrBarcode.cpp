// TvrBarcode: the encoders of the 23 symbologies and the painter.
//
// Encoders write element patterns (see TvrBarcode.h). The tables of the
// width-based symbologies (Code 128, Code 93) hold module-width strings
// '1'..'4' that WidthsToElements turns into elements at the end; the others
// write elements directly.
#include "objects/TvrBarcode.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

const std::array<TvrBarcodeTypeInfo, kBarcodeTypeCount> BarcodeTypeTable = {{
    {"2_5_interleaved", true}, {"2_5_industrial", true}, {"2_5_matrix", true},
    {"Code39", false},         {"Code39 Extended", false}, {"Code128A", false},
    {"Code128B", false},       {"Code128C", true},         {"Code93", false},
    {"Code93 Extended", false}, {"MSI", true},             {"PostNet", true},
    {"Codebar", false},        {"EAN8", true},             {"EAN13", true},
    {"UPC_A", true},           {"UPC_E0", true},           {"UPC_E1", true},
    {"UPC Supp2", true},       {"UPC Supp5", true},        {"EAN128A", false},
    {"EAN128B", false},        {"EAN128C", true},
}};

namespace {

// Two-of-five patterns of the digits 0..9, wide elements as '1'.
constexpr const char* kTwoOfFive[10] = {"00110", "10001", "01001", "11000", "00101",
                                        "10100", "01100", "00011", "10010", "01010"};

// Code 39: character, nine elements (bar, space, ... bar; '1' wide) and its
// check value. '*' is the start and stop character.
struct Code39Entry {
  char Ch;
  const char* Wide;
  int Value;
};
constexpr Code39Entry kCode39[] = {
    {'0', "000110100", 0},  {'1', "100100001", 1},  {'2', "001100001", 2},
    {'3', "101100000", 3},  {'4', "000110001", 4},  {'5', "100110000", 5},
    {'6', "001110000", 6},  {'7', "000100101", 7},  {'8', "100100100", 8},
    {'9', "001100100", 9},  {'A', "100001001", 10}, {'B', "001001001", 11},
    {'C', "101001000", 12}, {'D', "000011001", 13}, {'E', "100011000", 14},
    {'F', "001011000", 15}, {'G', "000001101", 16}, {'H', "100001100", 17},
    {'I', "001001100", 18}, {'J', "000011100", 19}, {'K', "100000011", 20},
    {'L', "001000011", 21}, {'M', "101000010", 22}, {'N', "000010011", 23},
    {'O', "100010010", 24}, {'P', "001010010", 25}, {'Q', "000000111", 26},
    {'R', "100000110", 27}, {'S', "001000110", 28}, {'T', "000010110", 29},
    {'U', "110000001", 30}, {'V', "011000001", 31}, {'W', "111000000", 32},
    {'X', "010010001", 33}, {'Y', "110010000", 34}, {'Z', "011010000", 35},
    {'-', "010000101", 36}, {'.', "110000100", 37}, {' ', "011000100", 38},
    {'$', "010101000", 39}, {'/', "010100010", 40}, {'+', "010001010", 41},
    {'%', "000101010", 42}, {'*', "010010100", 0},
};

// Code 128 patterns of the values 0..105 as module widths; then the stop.
constexpr const char* kCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr const char* kCode128Stop = "2331112";
constexpr int kCode128Fnc1 = 102;
constexpr int kCode128StartA = 103;
constexpr int kCode128StartB = 104;
constexpr int kCode128StartC = 105;
constexpr int kCode128Modulus = 103;

// Code 93: the characters of the values 0..46 ('[' ']' '{' '}' are the shift
// characters ($) (%) (/) (+)) and their module widths; start and stop.
constexpr std::string_view kCode93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
constexpr const char* kCode93[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};
constexpr const char* kCode93Start = "111141";
constexpr const char* kCode93Stop = "1111411";
constexpr int kCode93Modulus = 47;

// PostNet: the five bars of each digit, '1' tall.
constexpr const char* kPostNet[10] = {"11000", "00011", "00101", "00110", "01001",
                                      "01010", "01100", "10001", "10010", "10100"};

// Codabar: character and its seven elements (bar, space, ... bar; '1' wide).
struct CodabarEntry {
  char Ch;
  const char* Wide;
};
constexpr CodabarEntry kCodabar[] = {
    {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"},
    {'4', "0010010"}, {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"},
    {'8', "0110000"}, {'9', "1001000"}, {'-', "0001100"}, {'$', "0011000"},
    {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"}, {'+', "0010101"},
    {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"},
};

// EAN/UPC: module widths of the left odd-parity (L) set, space first. The R
// set has the same widths starting with a bar; G is R reversed.
constexpr const char* kEanL[10] = {"3211", "2221", "2122", "1411", "1132",
                                   "1231", "1114", "1312", "1213", "3112"};
// EAN-13 parity of digits 2..7 by the first digit ('G' even, 'L' odd).
constexpr const char* kEan13Parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                          "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
// UPC-E parity of the six digits by the check digit, number system 0.
constexpr const char* kUpcEParity[10] = {"GGGLLL", "GGLGLL", "GGLLGL", "GGLLLG", "GLGGLL",
                                         "GLLGGL", "GLLLGG", "GLGLGL", "GLGLLG", "GLLGLG"};

constexpr char kBarBase = '5';    // '5'..'8'
constexpr char kSpaceBase = '0';  // '0'..'3'
constexpr char kShortBase = 'A';  // 'A'..'D'

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (!IsDigit(c)) throw EConvertError("'" + AnsiString(1, c) + "' is not a valid integer value");
  return c - '0';
}

// Appends one EAN/UPC character: 'L', 'G' (both space first) or 'R'.
void AppendEanDigit(AnsiString& out, char digit, char set) {
  const char* w = kEanL[digit - '0'];
  if (set == 'L') {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((i % 2 ? kBarBase : kSpaceBase) + w[i] - '1');
  } else if (set == 'R') {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((i % 2 ? kSpaceBase : kBarBase) + w[i] - '1');
  } else {  // G: the R pattern reversed, so a space comes first
    for (int i = 0; i < 4; ++i) out += static_cast<char>((i % 2 ? kBarBase : kSpaceBase) + w[3 - i] - '1');
  }
}

// The EAN/UPC symbol over d[from] on: the start guard, a half of `half`
// digits in the sets `leftSets` names (one a digit), the centre guard, the
// next `half` digits in set R, the end guard.
AnsiString EanSymbol(const AnsiString& d, size_t from, const char* leftSets, size_t half) {
  AnsiString p = "505";
  for (size_t i = 0; i < half; ++i) AppendEanDigit(p, d[from + i], leftSets[i]);
  p += "05050";
  for (size_t i = 0; i < half; ++i) AppendEanDigit(p, d[from + half + i], 'R');
  p += "505";
  return p;
}

// The add-on symbol of a UPC/EAN supplement: its start guard, then the
// digits in the sets `sets` names, with a separator between two digits.
AnsiString SupplementSymbol(const AnsiString& digits, const char* sets) {
  AnsiString p = "506";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i) p += "05";
    AppendEanDigit(p, digits[i], sets[i]);
  }
  return p;
}

// Elements of a narrow/wide string of alternating bars and spaces.
void AppendNarrowWide(AnsiString& out, const char* wide) {
  for (int i = 0; wide[i]; ++i)
    out += static_cast<char>((i % 2 ? kSpaceBase : kBarBase) + (wide[i] == '1' ? 1 : 0));
}

const Code39Entry* FindCode39(char c) {
  for (const auto& e : kCode39)
    if (e.Ch == c) return &e;
  return nullptr;
}

// The full-ASCII pair of one character below 128, written with the given
// shift characters for '$', '%', '/' and '+'.
AnsiString FullAsciiPair(unsigned char c, char dollar, char percent, char slash, char plus) {
  auto pair = [](char shift, int letter) { return AnsiString{shift, static_cast<char>(letter)}; };
  if (c == 0) return pair(percent, 'U');
  if (c <= 26) return pair(dollar, 'A' + c - 1);
  if (c <= 31) return pair(percent, 'A' + c - 27);
  if (c == ' ' || IsDigit(static_cast<char>(c)) || (c >= 'A' && c <= 'Z')) return AnsiString(1, static_cast<char>(c));
  if (c <= 47) return pair(slash, 'A' + c - 33);
  if (c == ':') return pair(slash, 'Z');
  if (c <= 63) return pair(percent, 'F' + c - 59);
  if (c == 64) return pair(percent, 'V');
  if (c <= 95) return pair(percent, 'K' + c - 91);
  if (c == 96) return pair(percent, 'W');
  if (c <= 122) return pair(plus, 'A' + c - 'a');
  return pair(percent, 'P' + c - 123);
}

AnsiString FullAsciiText(const AnsiString& text, char dollar, char percent, char slash, char plus) {
  AnsiString out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 128) out += FullAsciiPair(c, dollar, percent, slash, plus);
  }
  return out;
}

// Standard rounding of the painter: to nearest, halves to even, held to the
// int range (a symbol of any stored size); NaN gives 0.
int RoundEven(double v) {
  const double r = std::nearbyint(v);
  if (!(r == r)) return 0;
  return r <= INT_MIN ? INT_MIN : r >= INT_MAX ? INT_MAX : static_cast<int>(r);
}

// Largest wide element in pixels (far beyond any page).
constexpr int kMaxWideModule = 10000;

}  // namespace

namespace barcode {

AnsiString FitToLength(const AnsiString& s, size_t n) {
  if (s.size() < n) return AnsiString(n - s.size(), '0') + s;
  return s.substr(0, n);
}

AnsiString AppendModulo10Check(const AnsiString& digits) {
  int sum = 0;
  bool three = true;
  for (size_t i = digits.size(); i-- > 0;) {
    sum += DigitValue(digits[i]) * (three ? 3 : 1);
    three = !three;
  }
  int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  return digits + static_cast<char>('0' + check);
}

AnsiString AppendSupplementCheck(const AnsiString& digits) {
  AnsiString rest = digits.empty() ? AnsiString() : digits.substr(0, digits.size() - 1);
  int sum = 0;
  bool three = true;
  for (size_t i = rest.size(); i-- > 0;) {
    sum += DigitValue(rest[i]) * (three ? 3 : 9);
    three = !three;
  }
  return rest + static_cast<char>('0' + sum % 10);
}

AnsiString WidthsToElements(const AnsiString& widths) {
  AnsiString out;
  out.reserve(widths.size());
  for (size_t i = 0; i < widths.size(); ++i)
    out += static_cast<char>((i % 2 == 0 ? kBarBase : kSpaceBase) + widths[i] - '1');
  return out;
}

int MsiCheckDigit(const AnsiString& digits) {
  // E: the digits at the odd positions; O: the even-position digits read as
  // one decimal number, doubled digit by digit so that any length works.
  int e = 0;
  AnsiString o;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i % 2 == 0)
      e += DigitValue(digits[i]);
    else
      o += digits[i];
  }
  int sum = e;
  int carry = 0;
  for (size_t i = o.size(); i-- > 0;) {
    int d = DigitValue(o[i]) * 2 + carry;
    sum += d % 10;
    carry = d / 10;
  }
  sum += carry;
  return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

AnsiString Code39ExtendedText(const AnsiString& text) { return FullAsciiText(text, '$', '%', '/', '+'); }
AnsiString Code93ExtendedText(const AnsiString& text) { return FullAsciiText(text, '[', ']', '{', '}'); }

}  // namespace barcode

using namespace barcode;

TvrBarcode::TvrBarcode(TComponent* owner) : TComponent(owner) {}

void TvrBarcode::NotifyChange() {
  if (OnChange) OnChange(this);
}

void TvrBarcode::SetHeight(int32_t v) { ChangeValue(height_, v); }
void TvrBarcode::SetText(const AnsiString& v) { ChangeValue(text_, v); }
void TvrBarcode::SetTop(int32_t v) { ChangeValue(top_, v); }
void TvrBarcode::SetLeft(int32_t v) { ChangeValue(left_, v); }
void TvrBarcode::SetModul(int32_t v) {
  if (v < kBarcodeMinModul || v > kBarcodeMaxModul) return;
  modul_ = v;
  NotifyChange();
}
void TvrBarcode::SetRatio(double v) { ChangeValue(ratio_, v); }
void TvrBarcode::SetTyp(TvrBarcodeType v) { ChangeValue(typ_, v); }
void TvrBarcode::SetChecksum(bool v) { ChangeValue(checksum_, v); }
void TvrBarcode::SetAngle(double v) { ChangeValue(angle_, v); }

void TvrBarcode::Assign(const TObject* source) {
  const auto* src = dynamic_cast<const TvrBarcode*>(source);
  if (!src)
    throw EConvertError(Format("Cannot assign a %s to a %s", source ? source->ClassName() : "nil", ClassName()));
  height_ = src->height_;
  text_ = src->text_;
  top_ = src->top_;
  left_ = src->left_;
  modul_ = src->modul_;
  ratio_ = src->ratio_;
  typ_ = src->typ_;
  checksum_ = src->checksum_;
  checkSumMethod_ = src->checkSumMethod_;
  angle_ = src->angle_;
  color_ = src->color_;
  colorBar_ = src->colorBar_;
  OnChange = src->OnChange;
}

void TvrBarcode::ComputeModuleWidths() {
  const int typ = static_cast<int>(typ_);
  if (typ == bcCode_2_5_matrix) {
    SetRatio(std::clamp(ratio_, 2.25, 3.0));
  } else if (typ == 0 || typ == 1 || typ == 3 || typ == 4 || (typ >= 12 && typ <= 19)) {
    SetRatio(std::clamp(ratio_, 2.0, 3.0));
  }
  // The classes are whole pixels; a product beyond any page (an unclamped
  // Ratio) is cut to kMaxWideModule so that widths and sums stay in range.
  const double product = std::clamp(modul_ * ratio_, 0.0, double(kMaxWideModule));
  const int wide = std::isnan(product) ? 0 : RoundEven(product);
  moduleWidths_ = {modul_, wide, wide * 3 / 2, wide * 2};
}

AnsiString TvrBarcode::ApplyCheckSumMethod(const AnsiString& digits) const {
  if (checkSumMethod_ == csmModulo10) return AppendModulo10Check(digits);
  return digits;
}

AnsiString TvrBarcode::BuildPattern() {
  ComputeModuleWidths();
  const int typ = static_cast<int>(typ_);
  if (typ >= 0 && typ < kBarcodeTypeCount && BarcodeTypeTable[static_cast<size_t>(typ)].Numeric) {
    SetText(Trim(text_));
    for (char c : text_)
      if (!IsDigit(c)) throw Exception(kSBarcodeNotNumeric);
  }
  if (typ < 0 || typ >= kBarcodeTypeCount) throw Exception(Format(kSBarcodeWrongType, ClassName()));

  AnsiString p;
  switch (typ_) {
    case bcCode_2_5_interleaved: {
      p = "5050";
      for (size_t i = 0; i + 1 < text_.size(); i += 2) {
        const char* first = kTwoOfFive[text_[i] - '0'];
        const char* second = kTwoOfFive[text_[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
          p += first[k] == '1' ? '6' : '5';
          p += second[k] == '1' ? '1' : '0';
        }
      }
      p += "605";
      return p;
    }
    case bcCode_2_5_industrial:
      p = "606050";
      for (char c : text_)
        for (int k = 0; k < 5; ++k) p += kTwoOfFive[c - '0'][k] == '1' ? "60" : "50";
      p += "605060";
      return p;
    case bcCode_2_5_matrix:
      p = "705050";
      for (char c : text_) {
        for (int k = 0; k < 5; ++k) {
          bool wide = kTwoOfFive[c - '0'][k] == '1';
          p += k % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
        }
        p += '0';
      }
      p += "70505";
      return p;
    case bcCode39:
      return EncodeCode39();
    case bcCode39Extended: {
      // The encoder works on the replacement text; the text goes back
      // directly, without a change notification: the rewrite is temporary.
      TRestore<AnsiString> restore(text_, Code39ExtendedText(text_));
      return EncodeCode39();
    }
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
      return EncodeCode128();
    case bcCode93:
      return EncodeCode93();
    case bcCode93Extended: {
      TRestore<AnsiString> restore(text_, Code93ExtendedText(text_));
      return EncodeCode93();
    }
    case bcCodeMSI:
      return EncodeMsi();
    case bcCodePostNet:
      p = "51";
      for (char c : text_)
        for (int k = 0; k < 5; ++k) {
          p += kPostNet[c - '0'][k] == '1' ? '5' : 'A';
          p += '1';
        }
      p += '5';
      return p;
    case bcCodeCodabar: {
      auto append = [&p](char c) {
        for (const auto& e : kCodabar)
          if (e.Ch == c) {
            AppendNarrowWide(p, e.Wide);
            return true;
          }
        return false;
      };
      append('A');
      p += '0';
      // A character outside the table is skipped, as Code 39 does.
      for (char c : text_)
        if (append(c)) p += '0';
      append('B');
      return p;
    }
    case bcCodeEAN8:
      return EncodeEan8();
    case bcCodeEAN13:
      return EncodeEan13();
    case bcCodeUPC_A:
      return EncodeUpcA();
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
      return EncodeUpcE();
    case bcCodeUPC_Supp2:
      return EncodeSupp2();
    case bcCodeUPC_Supp5:
      return EncodeSupp5();
  }
  throw Exception(Format(kSBarcodeWrongType, ClassName()));
}

AnsiString TvrBarcode::EncodeCode39() {
  AnsiString p;
  const Code39Entry* star = FindCode39('*');
  AppendNarrowWide(p, star->Wide);
  p += '0';
  int sum = 0;
  for (char c : text_) {
    const Code39Entry* e = FindCode39(c);
    if (!e) continue;  // characters outside the table are skipped
    AppendNarrowWide(p, e->Wide);
    p += '0';
    sum += e->Value;
  }
  if (checksum_) {
    for (const auto& e : kCode39)
      if (e.Value == sum % 43) {
        AppendNarrowWide(p, e.Wide);
        p += '0';
        break;
      }
  }
  AppendNarrowWide(p, star->Wide);
  return p;
}

AnsiString TvrBarcode::EncodeCode128() {
  AnsiString w;
  int start;
  char set;
  switch (typ_) {
    case bcCode128A: case bcCodeEAN128A: start = kCode128StartA; set = 'A'; break;
    case bcCode128B: case bcCodeEAN128B: start = kCode128StartB; set = 'B'; break;
    default: start = kCode128StartC; set = 'C'; break;
  }
  const bool ean = typ_ == bcCodeEAN128A || typ_ == bcCodeEAN128B || typ_ == bcCodeEAN128C;
  w += kCode128[start];
  int checksum = start;
  int weight = 1;
  auto add = [&](int value) {
    w += kCode128[value];
    checksum += value * weight;
    ++weight;
  };
  AnsiString data = text_;
  if (ean) {
    add(kCode128Fnc1);
    if (checksum_) data = ApplyCheckSumMethod(data);
  }
  if (set == 'C') {
    if (data.size() % 2) data.insert(data.begin(), '0');
    for (size_t i = 0; i < data.size(); i += 2) {
      // A pair that is not two digits is encoded as "00".
      int v = IsDigit(data[i]) && IsDigit(data[i + 1]) ? (data[i] - '0') * 10 + (data[i + 1] - '0') : 0;
      add(v);
    }
  } else {
    const int last = set == 'A' ? 63 : 94;
    for (char ch : data) {
      int v = static_cast<unsigned char>(ch) - ' ';
      add(v >= 0 && v <= last ? v : 0);  // not in the set: a space
    }
  }
  w += kCode128[checksum % kCode128Modulus];
  w += kCode128Stop;
  return WidthsToElements(w);
}

AnsiString TvrBarcode::EncodeCode93() {
  AnsiString w = kCode93Start;
  std::vector<int> values;
  values.reserve(text_.size());
  for (char c : text_) {
    size_t v = kCode93Chars.find(c);
    if (v == std::string_view::npos)
      throw Exception(Format(kSBarcodeCode93BadData, ClassName(), text_.c_str()));
    values.push_back(static_cast<int>(v));
    w += kCode93[v];
  }
  long long c = 0, k = 0;
  int wc = 1, wk = 2;
  for (size_t i = values.size(); i-- > 0;) {
    c += values[i] * wc;
    k += values[i] * wk;
    if (++wc > 20) wc = 1;
    if (++wk > 15) wk = 1;
  }
  k += c;
  c %= kCode93Modulus;
  k %= kCode93Modulus;
  w += kCode93[c];
  w += kCode93[k];
  w += kCode93Stop;
  return WidthsToElements(w);
}

AnsiString TvrBarcode::EncodeMsi() {
  AnsiString p = "60";
  auto digit = [&p](int d) {
    for (int bit = 3; bit >= 0; --bit) p += (d >> bit) & 1 ? "60" : "51";
  };
  for (char c : text_) digit(c - '0');
  digit(MsiCheckDigit(text_));
  p += "515";
  return p;
}

AnsiString TvrBarcode::EncodeEan8() {
  AnsiString d = checksum_ ? ApplyCheckSumMethod(FitToLength(text_, 7)) : FitToLength(text_, 8);
  if (d.size() != 8) throw Exception(kSBarcodeEan8Length);
  return EanSymbol(d, 0, "LLLL", 4);
}

AnsiString TvrBarcode::EncodeEan13() {
  AnsiString d = checksum_ ? ApplyCheckSumMethod(FitToLength(text_, 12)) : FitToLength(text_, 13);
  if (d.size() != 13) throw Exception(kSBarcodeEan13Length);
  SetText(d);
  return EanSymbol(d, 1, kEan13Parity[d[0] - '0'], 6);
}

AnsiString TvrBarcode::EncodeUpcA() {
  AnsiString d = FitToLength(text_, 12);
  // Without a check method the text keeps its own twelfth digit.
  if (checksum_ && checkSumMethod_ != csmNone) d = ApplyCheckSumMethod(d.substr(0, 11));
  SetText(d);
  return EanSymbol(d, 0, "LLLLLL", 6);
}

namespace {
// The eleven digits of the UPC-A number that six UPC-E digits stand for.
AnsiString UpcEToUpcA(const AnsiString& d, char numberSystem) {
  AnsiString a(1, numberSystem);
  switch (d[5]) {
    case '0': case '1': case '2': a += d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
    case '3': a += d.substr(0, 3) + "00000" + d.substr(3, 2); break;
    case '4': a += d.substr(0, 4) + "00000" + d[4]; break;
    default: a += d.substr(0, 5) + "0000" + d[5]; break;
  }
  return a;
}
}  // namespace

AnsiString TvrBarcode::EncodeUpcE() {
  SetText(FitToLength(text_, 7));
  const AnsiString six = text_.substr(0, 6);
  const char numberSystem = typ_ == bcCodeUPC_E1 ? '1' : '0';
  // The check digit is that of the UPC-A number the symbol stands for, so
  // that readers accept it. Without a check method the text's own seventh
  // digit chooses the parity.
  char check = text_[6];
  if (checkSumMethod_ != csmNone) {
    check = ApplyCheckSumMethod(UpcEToUpcA(six, numberSystem)).back();
    if (checksum_) SetText(six + check);
  }
  const char* parity = kUpcEParity[check - '0'];
  AnsiString p = "505";
  for (int i = 0; i < 6; ++i) {
    char set = parity[i];
    if (typ_ == bcCodeUPC_E1) set = set == 'G' ? 'L' : 'G';
    AppendEanDigit(p, six[i], set);
  }
  p += "050505";
  return p;
}

AnsiString TvrBarcode::EncodeSupp5() {
  SetText(FitToLength(text_, 5));
  const AnsiString five = text_;
  const char check = AppendSupplementCheck(five + '0').back();
  if (checksum_) SetText(five + check);
  // The parity of the last five places of the check digit's row.
  return SupplementSymbol(five, kUpcEParity[check - '0'] + 1);
}

AnsiString TvrBarcode::EncodeSupp2() {
  SetText(FitToLength(text_, 2));
  const AnsiString two = text_;
  const int value = (two[0] - '0') * 10 + (two[1] - '0');
  static constexpr const char* kParity[4] = {"LL", "LG", "GL", "GG"};
  if (checksum_) SetText(AppendSupplementCheck(two + '0'));
  return SupplementSymbol(two, kParity[value % 4]);
}

int TvrBarcode::ElementWidth(char element) const {
  if (element >= '0' && element <= '3') return moduleWidths_[static_cast<size_t>(element - '0')];
  if (element >= '5' && element <= '8') return moduleWidths_[static_cast<size_t>(element - '5')];
  if (element >= 'A' && element <= 'D') return moduleWidths_[static_cast<size_t>(element - 'A')];
  throw Exception(Format(kSBarcodeInternalError, ClassName()));
}

int32_t TvrBarcode::PatternWidth(const AnsiString& pattern) const {
  long long sum = 0;
  for (char e : pattern) sum += ElementWidth(e);
  return static_cast<int32_t>(std::min<long long>(sum, INT32_MAX));
}

int32_t TvrBarcode::Width() { return PatternWidth(BuildPattern()); }

void TvrBarcode::SetWidth(int32_t v) {
  const int32_t s = Width();
  if (s > 0) SetModul(static_cast<int32_t>(static_cast<long long>(modul_) * v / s));
}

std::vector<TvrBarcodeElement> TvrBarcode::Elements() {
  const AnsiString p = BuildPattern();
  const int32_t width = PatternWidth(p);

  // A stored angle that is no number draws the symbol unturned. The places
  // are summed in 64 bits and held to the int range: the height, the place
  // and the symbol's length come from the record.
  const double turn = std::isfinite(angle_) ? angle_ : 0.0;
  const double a = turn / 180.0 * std::numbers::pi;
  const double s = std::sin(a), c = std::cos(a);
  const double w = width, h = height_;
  int64_t ox, oy;  // where the unrotated origin goes so that the symbol lies right of and below (Left, Top)
  if (s >= 0 && c >= 0) {
    ox = 0;
    oy = RoundEven(w * s);
  } else if (s >= 0) {
    ox = -int64_t{RoundEven(w * c)};
    oy = RoundEven(w * s - h * c);
  } else if (c >= 0) {
    ox = -int64_t{RoundEven(h * s)};
    oy = 0;
  } else {
    ox = -int64_t{RoundEven(w * c)} - RoundEven(h * s);
    oy = -int64_t{RoundEven(h * c)};
  }
  const int left = SumOfSizes(ox, left_), top = SumOfSizes(oy, top_);
  auto rotate = [&](double x, double y) {
    return TPoint{SumOfSizes(RoundEven(x * c + y * s), left), SumOfSizes(RoundEven(-x * s + y * c), top)};
  };

  std::vector<TvrBarcodeElement> out;
  out.reserve(p.size());
  int64_t x = 0;  // the elements' widths come from the record: their sum may pass INT_MAX
  for (char e : p) {
    const int ew = ElementWidth(e);
    const bool isShort = e >= 'A' && e <= 'D';
    const bool isBar = isShort || (e >= '5' && e <= '8');
    const int eh = isShort ? static_cast<int>(height_ * 2LL / 5) : height_;
    const double x0 = static_cast<double>(x), x1 = static_cast<double>(x + ew - 1);
    out.push_back({{rotate(x0, 0), rotate(x0, eh), rotate(x1, eh), rotate(x1, 0)},
                   isBar ? colorBar_ : color_,
                   isBar});
    x += ew;
  }
  return out;
}

void TvrBarcode::DrawSymbol(TCanvas& canvas) {
  TCanvasToolsRestore restore(canvas);
  const std::vector<TvrBarcodeElement> elements = Elements();
  canvas.Pen.Width = 1;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  std::vector<TPoint> polygon(4);
  for (const auto& e : elements) {
    canvas.Pen.Color = e.Color;
    canvas.Brush.Color = e.Color;
    polygon.assign(e.Corners.begin(), e.Corners.end());
    canvas.Polygon(polygon);
  }
}

}  // namespace vr
