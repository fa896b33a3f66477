// Control arrays: controls that share a name and events, told apart by Index.
//
// Elements designed with the form are made by its Design (Form::AddElement). Load(index) makes a
// new element at run time as a copy of the lowest-indexed element's properties, hidden, at the
// end of the tab order; Unload(index) removes one made that way. Every event handler of an array
// gets the element's Index: Wire sets the handlers of every element, those made later included.
//
//     vl::forms::Array<vl::forms::OptionButton> optMode{*this, u"optMode"};
//     // in Design:
//     optMode.Wire([this](OptionButton& b, int index) {
//         b.Click = [this, index] { optMode_Click(index); };
//     });
//     // later:
//     optMode(1).Value(true);    // optMode_Click(1)
//
// Errors: an index with no element raises 340 ("Control array element doesn't exist"); Load of an
// index that exists raises 360 ("Object already loaded"); Unload of a designed element raises
// 362 ("Can't unload controls created at design time").
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/forms/form.h"

namespace vl::forms {

template <class T>
class Array {
public:
    Array(Form& form, std::u16string name) : form_(form), name_(std::move(name)) {}

    const std::u16string& Name() const { return name_; }
    // Using the array loads the form.
    T& operator()(int index) const {
        FormAccess::EnsureLoaded(form_);
        Control* control = form_.FindControl(name_, index);
        if (!control || !control->InArray()) vb::Raise(vb::kControlArrayElementMissing);
        T* element = dynamic_cast<T*>(control);
        if (!element) vb::Raise(vb::kTypeMismatch);
        return *element;
    }
    std::vector<T*> Elements() const {
        FormAccess::EnsureLoaded(form_);
        std::vector<T*> elements;
        for (Control* c : form_.Controls())
            if (c->InArray() && text::EqualsNoCase(c->Name(), name_))
                if (auto* e = dynamic_cast<T*>(c)) elements.push_back(e);
        std::sort(elements.begin(), elements.end(),
                  [](T* a, T* b) { return a->Index() < b->Index(); });
        return elements;
    }
    int Count() const { return static_cast<int>(Elements().size()); }
    int LBound() const { return Bound(false); }
    int UBound() const { return Bound(true); }

    T& Load(int index) const {
        auto elements = Elements();
        if (elements.empty()) vb::Raise(vb::kControlArrayElementMissing);
        for (T* e : elements)
            if (e->Index() == index) vb::Raise(vb::kObjectAlreadyLoaded);
        return static_cast<T&>(form_.LoadElement(*elements.front(), index));
    }
    void Unload(int index) const { form_.UnloadElement((*this)(index)); }
    // Called in the form's Design: `wire` runs for every element designed after it and every
    // element loaded later.
    void Wire(std::function<void(T&, int index)> wire) const {
        form_.WireArray(name_, [wire = std::move(wire)](Control& c) {
            if (auto* element = dynamic_cast<T*>(&c)) wire(*element, c.Index());
        });
    }

private:
    int Bound(bool upper) const {
        auto elements = Elements();
        if (elements.empty()) vb::Raise(vb::kControlArrayElementMissing);
        return upper ? elements.back()->Index() : elements.front()->Index();
    }
    Form& form_;
    std::u16string name_;
};

}  // namespace vl::forms
