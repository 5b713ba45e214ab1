#include "ui/accessible/AccessibleFactory.h"

#include "ui/TEdit.h"
#include "ui/TForm.h"
#include "ui/TListBox.h"
#include "ui/accessible/FormAccessible.h"
#include "ui/accessible/LineEditAccessible.h"
#include "ui/accessible/TListBoxAccessible.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLatin1String>
#include <QLineEdit>
#include <QMetaObject>

namespace ui {

namespace {

bool isClass(const QString& className, const QMetaObject& type)
{
    return className == QLatin1String(type.className());
}

// The save dialog's name field: the toolkit's own file dialog names it so.
// It is asked for as its own class first, before the toolkit's interface for
// any QLineEdit.
bool isSaveDialogNameField(const QString& className, QObject* object)
{
    const auto* field = qobject_cast<QLineEdit*>(object);
    return field != nullptr && className == QLatin1String(object->metaObject()->className()) &&
           field->objectName() == QLatin1String("fileNameEdit") &&
           qobject_cast<QFileDialog*>(field->window()) != nullptr;
}

// The toolkit asks for an object's interface by the object's class, then by
// each class it derives from in turn; null leaves that class to the toolkit.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object->isWidgetType()) {
        return nullptr;
    }
    if (isClass(className, TListBox::staticMetaObject)) {
        return new TListBoxAccessible(static_cast<TListBox*>(object));
    }
    if (isClass(className, TEdit::staticMetaObject)) {
        return new LineEditAccessible(static_cast<TEdit*>(object));
    }
    if (isClass(className, TForm::staticMetaObject)) {
        return new FormAccessible(static_cast<TForm*>(object));
    }
    if (isSaveDialogNameField(className, object)) {
        return new LineEditAccessible(static_cast<QLineEdit*>(object));
    }
    return nullptr;
}

}  // namespace

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    (void)installed;
}

}  // namespace ui
