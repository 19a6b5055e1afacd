#pragma once
// A value that does not fit the field it travels in or is stored in (a word, a byte, six
// characters of a record), or that is not a number at all. Whatever would carry it is not
// built: a write never wraps and a record never holds a cut value.
#include <stdexcept>
#include <string>

namespace ecu {

class ErroreValore : public std::range_error
{
public:
    using std::range_error::range_error;
    // A value refused for record n of a record file, with the range the record's field takes:
    // the installer is told the line, the value and the range (MotivoValore).
    ErroreValore(int record, double valore, double minimo, double massimo)
        : std::range_error("value " + std::to_string(valore) + " of record " + std::to_string(record)
                           + " does not fit its field"),
          record_(record), valore_(valore), minimo_(minimo), massimo_(massimo)
    {
    }

    int record() const { return record_; }   // 0 when the value is of no record
    double valore() const { return valore_; }
    double minimo() const { return minimo_; }
    double massimo() const { return massimo_; }

private:
    int record_ = 0;
    double valore_ = 0, minimo_ = 0, massimo_ = 0;
};

} // namespace ecu
