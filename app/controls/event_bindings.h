// The layout's event bindings: each control's "OnClick" and the window's "OnCreate"
// name a handler of the window's class, and are resolved before anything is bound.
#pragma once

#include <functional>
#include <stdexcept>

#include <QList>
#include <QMetaMethod>
#include <QMetaObject>

class QObject;

namespace vantile {

// A binding of the layout that does not resolve: a fault of the program, never of the
// user's input, so it stops the window's construction.
class LayoutFault : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One control's click, resolved to the handler that it runs.
struct EventBinding {
    QObject* source;
    QMetaMethod handler;  // a slot of the window's own class taking the sender
    // Connects `source`'s click to `run` for as long as `context` lives.
    QMetaObject::Connection (*connect)(QObject* source, QObject* context, std::function<void()> run);
};

// Every binding of a form.
struct EventBindings {
    QMetaMethod on_create;  // invalid when the form binds none
    QList<EventBinding> clicks;
};

// The form's OnCreate and every OnClick under it. Throws LayoutFault naming each name
// that is no handler in `handlers`, each control whose kind has no click to bind, and
// each binding property of another event.
EventBindings ResolveEventBindings(QObject* form, const QMetaObject& handlers);

}  // namespace vantile
