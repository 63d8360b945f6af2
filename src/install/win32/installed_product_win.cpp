/*
 * Answers the product code that find_msi_product_code finds in the system registry.
 */
#include "install/installed_product.h"

#include "install/product_code.h"

namespace install {

std::optional<std::string> installed_product_code() {
  return find_msi_product_code(platform::registry::system_registry());
}

}  // namespace install
