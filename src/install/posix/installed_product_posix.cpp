/*
 * Answers none for the installed product code, whatever is installed.
 */
#include "install/installed_product.h"

namespace install {

std::optional<std::string> installed_product_code() { return std::nullopt; }

}  // namespace install
