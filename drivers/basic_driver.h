#pragma once
// The delimited-text driver "BASIC": each record is one line of text, the
// fields separated by a field delimiter, text fields in quotes, the line
// ended by an end-of-record sequence. Options (in the declaration's option
// text, each after a "/", or one per SEND): FIELDDELIMITER=n,c1,...,cn,
// COMMA=c, ENDOFRECORD=n,c1,...,cn, QUOTE=c, ALWAYSQUOTE, ENDOFRECORDINQUOTE,
// CTRLZISEOF (=ON or =OFF), QUICKSCAN, FILEBUFFERS=n.

#include <cstdint>

#include "drivers/driver.h"

namespace norvane::drivers {

std::int32_t BasicDriverEntry(Operation operation, FileDeclaration& file, DriverCall& call);
const DriverDescriptor& BasicDescriptor();

}  // namespace norvane::drivers
