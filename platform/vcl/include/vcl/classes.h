// Objects, components and events: the base of every class in the library.
#ifndef VCL_CLASSES_H
#define VCL_CLASSES_H

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <vcl/system.h>

class TReader;

class TObject {
 public:
  virtual ~TObject() = default;
  // The class's own name, as the form description spells it ("TMeldung").
  String ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A class as a value, the way classid names one in a call to CreateForm.
template <class T>
struct TClass {};
template <class T>
constexpr TClass<T> classid{};

// A value whose assignment reaches its owner, as a property with a write
// method does: Label8->Caption = ... repaints the label.
template <class T>
class TProperty {
 public:
  explicit TProperty(std::function<void()> Changed, T Initial = T())
      : value_(std::move(Initial)), changed_(std::move(Changed)) {}
  TProperty(const TProperty&) = delete;
  TProperty& operator=(const TProperty&) = delete;

  TProperty& operator=(const T& Value) {
    value_ = Value;
    changed_();
    return *this;
  }
  operator const T&() const { return value_; }
  const T& Get() const { return value_; }

 private:
  T value_;
  std::function<void()> changed_;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TPersistent : public TObject {};

// What a form publishes to its description: component fields and event
// handlers by name, standing in for the platform's run-time type data.
class TPublished {
 public:
  template <class T>
  void Field(const char* Name, T*& Field) {
    fields_.push_back({Name, [&Field](TObject* Component) {
                         T* typed = dynamic_cast<T*>(Component);
                         if (typed != nullptr) Field = typed;
                         return typed != nullptr;
                       }});
  }

  template <class F>
  void Method(const char* Name, F* Self, void (F::*Handler)(TObject*)) {
    methods_.push_back({Name, [Self, Handler](TObject* Sender) { (Self->*Handler)(Sender); }});
  }

  // Stores Component in the field called Name. False if the field exists
  // but has another type; true, doing nothing, if there is no such field.
  bool BindField(const String& Name, TObject* Component) const;
  // The handler called Name; empty if there is none.
  TNotifyEvent FindMethod(const String& Name) const;

 private:
  struct FieldEntry {
    const char* name;
    std::function<bool(TObject*)> bind;
  };
  struct MethodEntry {
    const char* name;
    TNotifyEvent handler;
  };
  std::vector<FieldEntry> fields_;
  std::vector<MethodEntry> methods_;
};

// Components live on the heap; the owner deletes the ones it owns.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  String Name;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  TComponent* Components(int Index) const { return owned_[static_cast<std::size_t>(Index)].get(); }
  // The owned component called AName (without case), or null.
  TComponent* FindComponent(const String& AName) const;

  // Takes one property of a form description; false if this class has
  // no property of that name (the reader then reports it).
  virtual bool ReadProperty(const String& PropName, TReader& Reader);
  // Runs once the whole description has been read.
  virtual void Loaded() {}

 private:
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};

#endif
