// Inside the toolkit: the process's collection of loaded forms, which Form keeps up to date.
#pragma once

#include <memory>

namespace vl::forms {
class Form;
namespace detail {
void AddLoadedForm(std::shared_ptr<Form> form);
void RemoveLoadedForm(const Form* form);
// Modal loops running on the calling thread (Show's error 401).
int& ModalLoopsOfThisThread();
}  // namespace detail
}  // namespace vl::forms
