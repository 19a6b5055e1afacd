#pragma once
// A control array: controls of one kind under one name, each with its index
// (LTarImpianto(k)). Indexes need not be contiguous. The controls belong to their Qt parent;
// the array only finds them.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace platform {

template <class T>
class ControlArray
{
public:
    explicit ControlArray(QString name) : name_(std::move(name)) {}

    const QString &name() const { return name_; }

    // Creates the control of the given index on the parent, shown with it (also on a parent
    // already on screen); an index already loaded throws std::invalid_argument.
    T &Load(int index, QWidget *parent)
    {
        if (contains(index))
            throw std::invalid_argument("ControlArray::Load: index already loaded");
        T *control = new T(parent);
        control->setObjectName(name_);
        control->setProperty("index", index);
        if (parent && parent->isVisible())
            control->show();
        items_[index] = control;
        return *control;
    }
    // Removes and deletes the control of the given index.
    void Unload(int index)
    {
        auto it = items_.find(index);
        if (it == items_.end())
            throw std::out_of_range("ControlArray::Unload: no such index");
        delete it->second.data();
        items_.erase(it);
    }

    // The control of the given index; a missing one throws std::out_of_range.
    T &operator()(int index) const
    {
        auto it = items_.find(index);
        if (it == items_.end() || !it->second)
            throw std::out_of_range("ControlArray: no control of that index");
        return *it->second;
    }
    T &operator[](int index) const { return (*this)(index); }

    bool contains(int index) const { return items_.count(index) != 0; }
    int Count() const { return int(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    std::vector<int> indexes() const
    {
        std::vector<int> out;
        for (const auto &item : items_)
            out.push_back(item.first);
        return out;
    }

    // Gives every control of the array the handler of one of its events; the handler
    // receives the index first: Opzioni.connect(&OptionButton::Click, [](int i) { ... }).
    template <class EventT, class Owner, class Handler>
    void connect(EventT Owner::*event, Handler handler)
    {
        static_assert(std::is_base_of_v<Owner, T>, "the event must be one of the array's controls");
        for (auto &[index, control] : items_) {
            if (!control)
                continue;
            const int i = index;
            (*control).*event = [handler, i](auto &&...args) { handler(i, args...); };
        }
    }

    // Runs f(index, control) for each control in index order.
    template <class F>
    void forEach(F f) const
    {
        for (const auto &[index, control] : items_)
            if (control)
                f(index, *control);
    }

private:
    QString name_;
    std::map<int, QPointer<T>> items_;
};

// The control of a form by name and, for a control array, index (-1 for a control on its
// own); nullptr when there is none.
QWidget *findControl(const QWidget *form, const QString &name, int index = -1);

} // namespace platform
