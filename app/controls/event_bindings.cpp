/*
 * Turns the binding properties of a form and its descendants into resolved slots and connect
 * functions, but connects nothing itself. ResolveEventBindings walks the objects, looks up the
 * slot with HandlerNamed and the click signal with ClickOf, and gathers bindings and faults side
 * by side. The faults are thrown together at the end, so a caller gets either all the bindings or
 * none.
 */
#include "controls/event_bindings.h"

#include <QAbstractButton>
#include <QAction>
#include <QStringList>

#include "controls/list_box.h"
#include "controls/panel.h"

namespace vantile {

namespace {
constexpr char kOnClick[] = "OnClick";
constexpr char kOnCreate[] = "OnCreate";

// Each instance is a plain function with the signature of EventBinding::connect, which hides the
// control's type. The static_cast relies on ClickOf having tested that type first. Signal
// arguments, such as the bool of clicked, are dropped because `run` takes none.
template <class Control, auto kSignal>
QMetaObject::Connection ConnectClick(QObject* source, QObject* context, std::function<void()> run) {
    return QObject::connect(static_cast<Control*>(source), kSignal, context, std::move(run));
}

// The click of each kind of control that the layout binds (for the list: the user's
// change of the selection); null for a kind that raises none.
decltype(EventBinding::connect) ClickOf(QObject* source) {
    if (qobject_cast<QAbstractButton*>(source) != nullptr)
        return &ConnectClick<QAbstractButton, &QAbstractButton::clicked>;
    if (qobject_cast<QAction*>(source) != nullptr) return &ConnectClick<QAction, &QAction::triggered>;
    if (qobject_cast<Panel*>(source) != nullptr) return &ConnectClick<Panel, &Panel::clicked>;
    if (qobject_cast<ListBox*>(source) != nullptr) return &ConnectClick<ListBox, &ListBox::UserSelectionChanged>;
    return nullptr;
}

// The slot `name`(QObject*) that `handlers` itself declares; an inherited slot or a
// signal of that shape is no handler.
QMetaMethod HandlerNamed(const QMetaObject& handlers, const QString& name) {
    const int index = handlers.indexOfMethod(QMetaObject::normalizedSignature(qPrintable(name + "(QObject*)")));
    // Inherited methods have indexes below methodOffset(), and a name that is not found gives -1,
    // so one test turns away both.
    if (index < handlers.methodOffset()) return {};
    const QMetaMethod method = handlers.method(index);
    return method.methodType() == QMetaMethod::Slot ? method : QMetaMethod();
}
}  // namespace

EventBindings ResolveEventBindings(QObject* form, const QMetaObject& handlers) {
    // findChildren leaves out the form itself, which may carry OnCreate or OnClick too.
    QList<QObject*> objects{form};
    objects.append(form->findChildren<QObject*>());
    EventBindings bindings;
    QStringList faults;
    const QString owner = QString::fromLatin1(handlers.className());
    for (QObject* object : objects) {
        const QString kind = QString::fromLatin1(object->metaObject()->className());
        const QString name = object->objectName().isEmpty() ? kind : object->objectName();
        // "OnClose" counts as a binding and is reported below, while "Only" is passed over for its
        // small third letter.
        for (const QByteArray& property : object->dynamicPropertyNames()) {
            // Binding properties are "On" and an event's name.
            if (!property.startsWith("On") || property.size() < 3 || !QChar::isUpper(property.at(2))) continue;
            const QString handler = object->property(property).toString();
            const bool create = property == kOnCreate;
            // OnCreate is accepted on the form alone; on a child it is a fault like an unknown
            // event.
            if (property != kOnClick && !(create && object == form)) {
                faults.append(
                    QStringLiteral("%1: %2 binds no event of a %3").arg(name, QString::fromLatin1(property), kind));
                continue;
            }
            const QMetaMethod method = HandlerNamed(handlers, handler);
            // Stays null for OnCreate, which needs no signal; hence the `!create` in the test for
            // a missing click below.
            const auto connect = create ? nullptr : ClickOf(object);
            if (!method.isValid())
                faults.append(QStringLiteral("%1: %2 \"%3\" is no handler of %4")
                                  .arg(name, QString::fromLatin1(property), handler, owner));
            else if (!create && connect == nullptr)
                faults.append(QStringLiteral("%1: %2 on a %3, which has no click to bind")
                                  .arg(name, QString::fromLatin1(property), kind));
            else if (create)
                bindings.on_create = method;
            else
                bindings.clicks.append({object, method, connect});
        }
    }
    if (!faults.isEmpty())
        throw LayoutFault(QStringLiteral("The window's layout binds events that do not resolve:\n%1")
                              .arg(faults.join(u'\n'))
                              .toStdString());
    return bindings;
}

}  // namespace vantile
