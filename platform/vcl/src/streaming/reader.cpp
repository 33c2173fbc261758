/*
 * Walks the parsed tree depth first and builds the live components from it. ReadRoot checks the
 * class, publishes the form's fields and methods, reads the root's own properties and then calls
 * ReadChild, which recurses for nested objects. ReadProperties points value_ at one property value
 * at a time and calls the component's ReadProperty, which calls back into the Read methods here to
 * fetch it. Faults go into the shared error_ and stop the walk. Loaded is called only once the
 * whole tree has been read.
 */
#include "streaming/reader.h"

#include <limits>

#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include "text/same_text.h"

namespace {

// The component classes a description may name.
struct ClassEntry {
  const char* name;
  TComponent* (*create)(TComponent* owner);
};

// Gives each constructor the same function pointer type, so that the table can hold them; T must
// be constructible from an owner alone.
template <class T>
TComponent* Create(TComponent* owner) {
  return new T(owner);
}

// A class missing here cannot be created from a description: ReadChild reports it as not found.
const ClassEntry kClasses[] = {
    {"TLabel", Create<TLabel>},
    {"TButton", Create<TButton>},
    {"TImage", Create<TImage>},
};

const ClassEntry* FindClass(const std::string& name) {
  for (const ClassEntry& entry : kClasses) {
    if (vcl::SameText(name, entry.name)) return &entry;
  }
  return nullptr;
}

}  // namespace

// Sets failed_ so that ReadProperties can tell a bad value from an unknown property, even if the
// component's ReadProperty ignores the false returned here.
bool TReader::Fail(const std::string& Message) {
  if (value_ != nullptr) error_.where = value_->where;
  error_.message = Message;
  failed_ = true;
  return false;
}

// Dereferences value_ unchecked, so the Read methods may be called only while ReadProperties is
// handing out a property.
bool TReader::ExpectKind(vcl::DfmValue::Kind Kind, const char* What) {
  if (value_->kind == Kind) return true;
  return Fail(std::string(What) + " expected");
}

bool TReader::ReadRoot(const vcl::DfmObject& Description) {
  if (!vcl::SameText(Description.class_name, root_.ClassName())) {
    error_.where = Description.where;
    error_.message = "description of " + Description.class_name + " given to " + root_.ClassName();
    return false;
  }
  // Must come before any property or child is read: ReadEvent looks up methods in published_ and
  // ReadChild binds fields through it.
  root_.Publish(published_);
  root_.Name = Description.name;
  loaded_.push_back(&root_);
  if (!ReadProperties(root_, Description)) return false;
  for (const vcl::DfmObject& child : Description.children) {
    if (!ReadChild(child, root_)) return false;
  }
  // Scaled to the screen before the labels size themselves to their text.
  if (auto* form = dynamic_cast<TForm*>(&root_)) form->ScaleToScreen();
  // Runs in the order of creation, the root first and each parent before its children.
  for (TComponent* component : loaded_) component->Loaded();
  return true;
}

bool TReader::ReadChild(const vcl::DfmObject& Description, TComponent& Parent) {
  // Set once for the failures below, which fill in only the message.
  error_.where = Description.where;
  const ClassEntry* entry = FindClass(Description.class_name);
  if (entry == nullptr) {
    error_.message = "class " + Description.class_name + " not found";
    return false;
  }
  if (!Description.name.empty() && root_.FindComponent(Description.name) != nullptr) {
    error_.message = "a component named " + Description.name + " already exists";
    return false;
  }
  auto* parent = dynamic_cast<TWinControl*>(&Parent);
  // The owner is the root at any depth, while the parent set below follows the nesting. The
  // duplicate check above likewise asks the root, so a name is checked against the whole form and
  // not just its siblings.
  TComponent* component = entry->create(&root_);
  component->Name = Description.name;
  if (!published_.BindField(Description.name, component)) {
    error_.message = "field " + Description.name + " is not of class " + Description.class_name;
    return false;
  }
  // Only controls need a parent that can hold them; other components skip this step.
  if (auto* control = dynamic_cast<TControl*>(component)) {
    if (parent == nullptr) {
      error_.message = Parent.Name + " cannot hold controls";
      return false;
    }
    control->SetParent(parent);
  }
  loaded_.push_back(component);
  if (!ReadProperties(*component, Description)) return false;
  for (const vcl::DfmObject& child : Description.children) {
    if (!ReadChild(child, *component)) return false;
  }
  return true;
}

bool TReader::ReadProperties(TComponent& Component, const vcl::DfmObject& Description) {
  for (const vcl::DfmProperty& property : Description.properties) {
    value_ = &property.value;
    failed_ = false;
    bool known = Component.ReadProperty(property.name, *this);
    // Tested before known, so that the message about a bad value is not overwritten by one about
    // an unknown property.
    if (failed_) return false;
    if (!known) {
      error_.where = property.where;
      error_.message = "unknown property " + property.name + " of " + Description.class_name;
      return false;
    }
  }
  // Cleared so that a later Fail keeps the position already in error_ instead of that of the last
  // property.
  value_ = nullptr;
  return true;
}

bool TReader::ReadInteger(int& Value) {
  if (!ExpectKind(vcl::DfmValue::Kind::Integer, "integer")) return false;
  // The parser stores 64 bits, so the range is checked before narrowing.
  if (value_->integer < std::numeric_limits<int>::min() ||
      value_->integer > std::numeric_limits<int>::max())
    return Fail("integer out of range");
  Value = static_cast<int>(value_->integer);
  return true;
}

bool TReader::ReadBool(bool& Value) { return ReadEnum(Value, {{"False", false}, {"True", true}}); }

bool TReader::ReadString(String& Value) {
  if (!ExpectKind(vcl::DfmValue::Kind::String, "string")) return false;
  Value = value_->text;
  return true;
}

bool TReader::ReadBinary(std::vector<unsigned char>& Bytes) {
  if (!ExpectKind(vcl::DfmValue::Kind::Binary, "binary data")) return false;
  Bytes = value_->bytes;
  return true;
}

bool TReader::ReadColor(TColor& Value) {
  if (value_->kind == vcl::DfmValue::Kind::Integer) {
    // Accepts a colour written as a signed or as an unsigned 32-bit number: -16777211 and
    // 4278190085 both give 0xFF000005.
    if (value_->integer < std::numeric_limits<std::int32_t>::min() ||
        value_->integer > std::numeric_limits<std::uint32_t>::max())
      return Fail("colour out of range");
    Value = static_cast<TColor>(static_cast<std::uint32_t>(value_->integer & 0xFFFFFFFF));
    return true;
  }
  return ReadEnum(Value, {{"clBlack", clBlack},
                          {"clRed", clRed},
                          {"clSilver", clSilver},
                          {"clWhite", clWhite},
                          {"clBtnFace", clBtnFace},
                          {"clWindow", clWindow},
                          {"clWindowText", clWindowText}});
}

bool TReader::ReadEvent(TNotifyEvent& Event) {
  if (!ExpectKind(vcl::DfmValue::Kind::Identifier, "method name")) return false;
  // Looked up into a local first, so Event keeps its old value when the method does not exist.
  TNotifyEvent handler = published_.FindMethod(value_->text);
  if (!handler) return Fail(root_.ClassName() + " has no method " + value_->text);
  Event = std::move(handler);
  return true;
}
