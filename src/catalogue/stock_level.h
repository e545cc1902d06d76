#pragma once

#include <optional>
#include <string>

#include "support/company_connection.h"

namespace ovrin {

// On the open connection: the quantity in stock of the product with this code, as the company
// holds it now. Nothing when the product or its quantity cannot be read.
std::optional<double> QuantityInStock(CompanyConnection& connection, const std::string& code);

}  // namespace ovrin
