#pragma once
#include <QString>

#include <climits>

namespace orl {

// A sum of figures held exactly: each double is taken as the shortest
// decimal that reads back as it, and the decimals are added in 128 bits, so
// figures of 12 integer digits and a few decimals sum with neither binary
// noise nor a cut to 15 digits. Beyond what 128 bits hold it falls back to
// the plain double sum.
class DecimalSum {
public:
    void add(double value);
    // The sum as a plain decimal text ("0" for none).
    QString text() const;
    // The double nearest the exact sum.
    double value() const { return text().toDouble(); }

private:
    using Wide = __int128;
    static bool scale(Wide& v, int tens);
    Wide m_sum = 0;
    int m_exponent = INT_MAX;
    bool m_exact = true;
    double m_plain = 0;
};

} // namespace orl
