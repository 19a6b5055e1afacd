/*
 * Finds a form's descendant by object name, telling control-array members apart by the index
 * property that ControlArray::Load sets.
 */
#include "ControlArray.h"

namespace platform {

QWidget *findControl(const QWidget *form, const QString &name, int index)
{
    const auto candidates = form->findChildren<QWidget *>(name);
    for (QWidget *w : candidates) {
        const QVariant i = w->property("index");
        if ((index < 0 && !i.isValid()) || (i.isValid() && i.toInt() == index))
            return w;
    }
    return nullptr;
}

} // namespace platform
