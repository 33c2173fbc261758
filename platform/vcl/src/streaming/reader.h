// Applies a parsed form description to a form: creates the components it
// lists, binds them to the form's fields and hands each property to the
// component it belongs to.
//
// The way here: Application->CreateForm (vcl/forms.h) creates the form and
// calls TApplication::AddForm, which calls TForm::LoadDescription
// (classes/form.cpp); that finds the description among the program's
// resources under the form's class name, parses it (dfm/dfm_parser.h) and
// hands the parsed tree to TReader::ReadRoot.
#ifndef VCL_STREAMING_READER_H
#define VCL_STREAMING_READER_H

#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include <vcl/classes.h>
#include <vcl/graphics.h>

#include "dfm/dfm_tree.h"
#include "text/same_text.h"

class TForm;

class TReader {
 public:
  TReader(TForm& Root, vcl::DfmError& Error) : root_(Root), error_(Error) {}

  // Reads Description into the root form; false with the error on the
  // first fault, placed at the offending line and column.
  bool ReadRoot(const vcl::DfmObject& Description);

  // Used by ReadProperty: each takes the current property's value and,
  // if it does not fit, records the fault and returns false.
  bool ReadInteger(int& Value);
  bool ReadBool(bool& Value);
  bool ReadString(String& Value);
  bool ReadBinary(std::vector<unsigned char>& Bytes);
  bool ReadColor(TColor& Value);
  // The handler of the root form named by the value.
  bool ReadEvent(TNotifyEvent& Event);

  template <class E>
  using Names = std::initializer_list<std::pair<const char*, E>>;

  template <class E>
  bool ReadEnum(E& Value, Names<E> Table) {
    if (!ExpectKind(vcl::DfmValue::Kind::Identifier, "identifier")) return false;
    return Lookup(value_->text, Value, Table);
  }

  template <class E>
  bool ReadSet(std::set<E>& Value, Names<E> Table) {
    if (!ExpectKind(vcl::DfmValue::Kind::Set, "set")) return false;
    std::set<E> result;
    for (const std::string& item : value_->items) {
      E element{};
      if (!Lookup(item, element, Table)) return false;
      result.insert(element);
    }
    Value = std::move(result);
    return true;
  }

  bool Fail(const std::string& Message);

 private:
  bool ReadChild(const vcl::DfmObject& Description, TComponent& Parent);
  bool ReadProperties(TComponent& Component, const vcl::DfmObject& Description);
  bool ExpectKind(vcl::DfmValue::Kind Kind, const char* What);

  template <class E>
  bool Lookup(const std::string& Name, E& Value, Names<E> Table) {
    for (const auto& entry : Table) {
      if (vcl::SameText(Name, entry.first)) {
        Value = entry.second;
        return true;
      }
    }
    return Fail("invalid value " + Name);
  }

  TForm& root_;
  vcl::DfmError& error_;
  TPublished published_;
  const vcl::DfmValue* value_ = nullptr;
  bool failed_ = false;
  std::vector<TComponent*> loaded_;
};

#endif
