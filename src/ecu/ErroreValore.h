#pragma once
// A value that does not fit the field it travels in or is stored in (a word, a byte, six
// characters of a record), or that is not a number at all. Whatever would carry it is not
// built: a write never wraps and a record never holds a cut value.
#include <stdexcept>

namespace ecu {

class ErroreValore : public std::range_error
{
public:
    using std::range_error::range_error;
};

} // namespace ecu
