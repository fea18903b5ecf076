#ifndef PLATFORM_CEF_SRC_COMMON_NUMBER_TEXT_H_
#define PLATFORM_CEF_SRC_COMMON_NUMBER_TEXT_H_

#include <string>

namespace standin {
namespace values {

// A finite double as JavaScript's Number.prototype.toString writes it, which
// is how Chromium writes numbers: the fewest digits that read back as the
// same double, plainly for 1e-7 < |value| < 1e21 ("0.000001", "123.5",
// "100"), else in exponent form ("1e-7", "1.5e+21"); zero is "0".
std::string NumberText(double value);

}  // namespace values
}  // namespace standin

#endif  // PLATFORM_CEF_SRC_COMMON_NUMBER_TEXT_H_
