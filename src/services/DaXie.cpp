/*
 * Words an amount through capitalAmount(), with the refusal text when that reports failure.
 */
#include "services/DaXie.h"

#include "platform/text/CapitalAmount.h"

namespace orl {

QString getDaXie(double amount)
{
    bool ok = false;
    const QString text = capitalAmount(amount, &ok);
    return ok ? text : daXieTooLongText();
}

} // namespace orl
