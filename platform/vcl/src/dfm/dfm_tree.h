// What a text form description holds once read: objects with properties.
#ifndef VCL_DFM_TREE_H
#define VCL_DFM_TREE_H

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

struct DfmPosition {
  int line = 1;
  int column = 1;
};

struct DfmError {
  DfmPosition where;
  std::string message;
  // "line L, column C: message"
  std::string Text() const;
};

struct DfmValue {
  enum class Kind { Integer, String, Identifier, Set, Binary };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  std::string text;                  // a string in UTF-8, or an identifier
  std::vector<std::string> items;    // the identifiers of a set
  std::vector<unsigned char> bytes;  // binary data
  DfmPosition where;
};

struct DfmProperty {
  std::string name;  // dotted, as written: "Font.Height"
  DfmValue value;
  DfmPosition where;
};

struct DfmObject {
  std::string name;  // empty for an unnamed object
  std::string class_name;
  DfmPosition where;
  std::vector<DfmProperty> properties;
  std::vector<DfmObject> children;
};

}  // namespace vcl

#endif
