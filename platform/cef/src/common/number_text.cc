/*
 * Takes the shortest digits from std::to_chars, strips sign and point, and lays them out again in
 * one of four forms, chosen by where the decimal point falls.
 */
#include "number_text.h"

#include <charconv>
#include <cstdlib>

namespace standin {
namespace values {

std::string NumberText(double value) {
  // True for -0.0 as well, which thus loses its sign.
  if (value == 0)
    return "0";
  // The shortest digits that read back exactly, as "-d.ddde-XX".
  char buffer[40];
  const std::to_chars_result written = std::to_chars(
      buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
  const std::string scientific(buffer, written.ptr);
  const size_t exponent_at = scientific.find('e');
  const bool negative = scientific[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < exponent_at; ++i) {
    if (scientific[i] != '.')
      digits += scientific[i];
  }
  // The decimal point lies |point| digits after the first one.
  const int point = std::atoi(scientific.c_str() + exponent_at + 1) + 1;
  const int count = static_cast<int>(digits.size());

  std::string text = negative ? "-" : "";
  if (count <= point && point <= 21) {
    text += digits + std::string(point - count, '0');
  } else if (0 < point && point <= 21) {
    // 123.5 has the digits "1235" and point 3, which gives "123" and "5".
    text += digits.substr(0, point) + "." + digits.substr(point);
  } else if (-6 < point && point <= 0) {
    // 0.000001 has the digit "1" and point -5, so five zeros come before it.
    text += "0." + std::string(-point, '0') + digits;
  } else {
    text += digits.substr(0, 1);
    if (count > 1)
      text += "." + digits.substr(1);
    text += point - 1 < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(point - 1));
  }
  return text;
}

}  // namespace values
}  // namespace standin
