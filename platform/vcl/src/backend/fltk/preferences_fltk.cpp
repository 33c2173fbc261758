// FLTK keeps its options in preference files, one for the whole system and
// one per user, and rewrites both on every start that reads them; a start
// as root even sets the mode of the system's folder. The notice reads and
// writes no files. These are the members of FLTK's preferences and of its
// plug-in register (kept in preferences held in memory) that its toolkit
// code calls: defined here, they take the place of FLTK's own, whose part
// of the archive is then never linked (the link fails if anything still
// needs it). Every option keeps its built-in default, and no plug-in is
// registered, as none is linked.
#include <atomic>
#include <cstdio>

#include <FL/Fl_Plugin.H>
#include <FL/Fl_Preferences.H>

Fl_Preferences::Fl_Preferences(Root /*root*/, const char* /*vendor*/, const char* /*application*/)
    : node(nullptr), rootNode(nullptr) {}

Fl_Preferences::Fl_Preferences(Fl_Preferences& /*parent*/, const char* /*group*/)
    : node(nullptr), rootNode(nullptr) {}

Fl_Preferences::~Fl_Preferences() = default;

char Fl_Preferences::get(const char* /*entry*/, int& value, int defaultValue) {
  value = defaultValue;
  return 0;
}

// Names for pictures made in memory; unique within the process is enough.
const char* Fl_Preferences::newUUID() {
  static std::atomic<unsigned> count{0};
  static char name[40];
  std::snprintf(name, sizeof name, "00000000-0000-4000-8000-%012x", ++count);
  return name;
}

Fl_Plugin_Manager::Fl_Plugin_Manager(const char* klass) : Fl_Preferences(USER, "fltk.org", klass) {}

Fl_Plugin_Manager::~Fl_Plugin_Manager() = default;

Fl_Plugin* Fl_Plugin_Manager::plugin(const char* /*name*/) { return nullptr; }
