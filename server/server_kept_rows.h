#pragma once
// The rows a view keeps (drivers/row_condition.h) as a condition of the
// SELECT that reads a page, so that the server sends only rows the view can
// keep. Every value is a bound parameter. Where the server's comparison is
// not exactly the view's, the condition is a wider one that still holds for
// every row the view keeps (the view tests each row itself): a text bound
// compares in byte order on the key's own expression, so the key's index
// both finds the first row and ends the scan at the range's end.

#include <string>
#include <vector>

#include "drivers/row_condition.h"
#include "server/connection.h"
#include "server/server_table.h"

namespace norvane::server {

// The condition on the table's columns, its values appended to
// `parameters`; empty when it keeps every row. `upper_agrees`: the server
// upper-cases as the locale does, so tests on upper-cased fields can go too.
std::string KeptRowsCondition(const drivers::RowCondition& kept, const ServerTable& table,
                              bool upper_agrees, std::vector<Parameter>& parameters);

}  // namespace norvane::server
