#pragma once

#include <optional>
#include <string>

#include "platform/sdo/data_object.h"

namespace ovrin {

// A field of the current record as text; empty when the object cannot give it.
std::string FieldText(sdo::SdoObject& object, sdo::FieldName field);

// A field of the current record as a number; none when it is empty (the company does not know
// it) or the object cannot give it.
std::optional<double> FieldNumber(sdo::SdoObject& object, sdo::FieldName field);

}  // namespace ovrin
