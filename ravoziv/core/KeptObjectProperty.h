// A panel or desk an owner keeps as a dynamic property (the application core's one tape, one
// watchlist, one paper desk), read by receivers on every print or tick. The typed pointer is
// taken when the property is written, from the owner's property-change event, so a read is one
// load: a look-up by name walks the owner's meta-object and its property list, and the cast
// walks the panel's, at every print.
#pragma once

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace quorvane {

template <class T>
class KeptObjectProperty : public QObject {
public:
    // Lives as the owner's child and watches its property `name` (a QObject*), taking what the
    // owner holds there now.
    KeptObjectProperty(QObject* owner, const char* name) : QObject(owner), m_name(name) {
        owner->installEventFilter(this);
        take(owner);
    }

    // What the property holds, when it is a T that still exists.
    T* get() const { return m_object.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == m_name)
            take(watched);
        return false;
    }

private:
    void take(QObject* owner) {
        m_object = qobject_cast<T*>(owner->property(m_name.constData()).template value<QObject*>());
    }

    QByteArray m_name;
    QPointer<T> m_object;
};

} // namespace quorvane
