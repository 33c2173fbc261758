/*
 * Keeps the ownership tree of components and looks up published fields and methods by name. A
 * component enters its owner's list when constructed and leaves it when destroyed.
 */
#include <vcl/classes.h>

#include <algorithm>

#include "text/same_text.h"

bool TPublished::BindField(const String& Name, TObject* Component) const {
  for (const FieldEntry& field : fields_) {
    if (vcl::SameText(Name, field.name)) return field.bind(Component);
  }
  // A name without a published field is no error; false can come only from the bind of a matching
  // field.
  return true;
}

TNotifyEvent TPublished::FindMethod(const String& Name) const {
  for (const MethodEntry& method : methods_) {
    if (vcl::SameText(Name, method.name)) return method.handler;
  }
  return {};
}

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  // From here on the owner's list holds this object in a unique_ptr, so an owned component must be
  // created with new.
  if (owner_ != nullptr) owner_->owned_.emplace_back(this);
}

TComponent::~TComponent() {
  // Owned components must not find themselves in the list being cleared.
  std::vector<std::unique_ptr<TComponent>> owned = std::move(owned_);
  owned_.clear();
  owned.clear();
  if (owner_ != nullptr) {
    auto& siblings = owner_->owned_;
    auto self =
        std::find_if(siblings.begin(), siblings.end(),
                     [this](const std::unique_ptr<TComponent>& c) { return c.get() == this; });
    if (self != siblings.end()) {
      // Reached when a component is deleted directly rather than by its owner. Releasing the
      // pointer first keeps the erase from deleting the object a second time.
      self->release();
      siblings.erase(self);
    }
  }
}

TComponent* TComponent::FindComponent(const String& AName) const {
  for (const auto& component : owned_) {
    if (vcl::SameText(component->Name, AName)) return component.get();
  }
  return nullptr;
}

bool TComponent::ReadProperty(const String& /*PropName*/, TReader& /*Reader*/) { return false; }
