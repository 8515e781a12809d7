// The control's programmatic interface: call (the methods), get and set (the nine properties)
// and notices. Each method and property has one entry in a table, named as the interface
// names it.
#include "apps/shell/commands.h"
#include "apps/shell/failure.h"
#include "apps/shell/session.h"
#include "clb/control/design.h"
#include "clb/core/text_encoding.h"

namespace shell {
namespace {

using clb::CustomListBox;
using clb::PropertyId;

// The tables' keys come from the control's own property names, so the names that get and set
// accept are the ones the control reports in its notices.
std::string Named(PropertyId property) {
  return clb::PropertyName(property);
}

// A picture argument: FILE (quoted or not), or the words empty and nothing. A quoted "empty" is
// a file of that name.
clb::PictureRef PictureArgument(Session& session, const Arguments& args, std::size_t i) {
  // An unquoted word may be a keyword or a file name, while a quoted one goes straight to the file
  // reading below. The index is tested first because IsQuoted needs an argument to look at.
  if (i < args.Count() && !args.IsQuoted(i)) {
    const std::string word = args.Word(i, "FILE");
    if (word == "nothing") return nullptr;
    if (word == "empty") return session.Host().LoadPicture("");
  }
  return session.Host().LoadPicture(args.File(i, "FILE|empty|nothing"));
}

// ---- call ----

// A method's line after its name, carried out on the control; what it prints.
using Method = std::function<std::string(Session&, CustomListBox&, const Arguments&)>;

// A method without arguments or result.
template <void (CustomListBox::*member)()>
std::pair<std::string, Method> Plain(const char* name) {
  // The method is a template argument, so the lambda captures only the name. It keeps the bare
  // pointer for as long as the static table lives, so the name must be a string literal or
  // something else that lasts as long.
  return {name, [name](Session&, CustomListBox& c, const Arguments& args) {
            // Index 0 holds the method's name, so a count of 1 means no arguments.
            args.ExpectCount(1, 1, std::string("call ") + name);
            (c.*member)();
            return kOk;
          }};
}

const std::map<std::string, Method, std::less<>>& Methods() {
  static const std::map<std::string, Method, std::less<>> methods = {
      {"AddItem",
       [](Session&, CustomListBox& c, const Arguments& args) {
         args.ExpectCount(2, 3, "call AddItem \"text\" [PictureIndex]");
         const std::u16string text = args.Text(1, "the text");
         // A missing PictureIndex is left out of the call rather than filled in here, so what an
         // item gets without one stays the control's decision.
         if (args.Count() == 3) {
           c.AddItem(text, args.Integer(2, "PictureIndex"));
         } else {
           c.AddItem(text);
         }
         return kOk;
       }},
      {"AddImage",
       [](Session& session, CustomListBox& c, const Arguments& args) {
         args.ExpectCount(2, 2, "call AddImage FILE|empty|nothing");
         c.AddImage(PictureArgument(session, args, 1));
         return kOk;
       }},
      Plain<&CustomListBox::SortTheList>("SortTheList"),
      Plain<&CustomListBox::Clear>("Clear"),
      Plain<&CustomListBox::MoveUp>("MoveUp"),
      Plain<&CustomListBox::MoveDown>("MoveDown"),
      {"LCount",
       [](Session&, CustomListBox& c, const Arguments& args) {
         args.ExpectCount(1, 1, "call LCount");
         return std::to_string(c.LCount());
       }},
      {"Listindex",
       [](Session&, CustomListBox& c, const Arguments& args) {
         args.ExpectCount(1, 1, "call Listindex");
         return std::to_string(c.Listindex());
       }},
      {"List",
       [](Session&, CustomListBox& c, const Arguments& args) {
         args.ExpectCount(2, 2, "call List N");
         // The item is printed as a quoted text, so a line break or a quote inside it cannot split
         // or blur the one-line answer.
         return QuoteText(c.List(args.Integer(1, "N")));
       }},
      {"RemoveItem",
       [](Session&, CustomListBox& c, const Arguments& args) {
         args.ExpectCount(2, 2, "call RemoveItem N");
         c.RemoveItem(args.Integer(1, "N"));
         return kOk;
       }},
  };
  return methods;
}

// Serves both tables, whatever their entries hold. A map runs in key order, so the methods are
// listed as AddImage, AddItem, Clear and so on, not in the order they are written above.
template <typename Table>
std::string Names(const Table& table) {
  std::string names;
  for (const auto& [name, entry] : table) names += (names.empty() ? "" : " ") + name;
  return names;
}

std::optional<std::string> Call(Session& session, const Arguments& args) {
  if (args.Count() == 0) args.FailUsage();
  const std::string name = args.Word(0, "NAME");
  const auto method = Methods().find(name);
  if (method == Methods().end()) {
    throw ShellFailure("no method " + name + "; the methods are " + Names(Methods()));
  }
  // The control is asked for only after the name is found, so an unknown method is reported even
  // when there is no control yet. The arguments are passed whole, which is why each method counts
  // its own from index 1.
  return method->second(session, session.Control(), args);
}

// ---- get and set ----

struct Property {
  std::function<std::string(CustomListBox&)> get;
  // Writes the value from the line's arguments, which start at index 1.
  std::function<void(Session&, CustomListBox&, const Arguments&)> set;
  const char* usage;       // the value part of `set NAME VALUE`
  // Set adds 1 to this for the property's name: FontInfo has 2, so its line must hold 3 arguments.
  std::size_t values = 1;  // how many arguments the value takes
};

Property ColourProperty(clb::Colour (CustomListBox::*get)() const,
                        void (CustomListBox::*set)(clb::Colour)) {
  return {[get](CustomListBox& c) { return FormatColour((c.*get)()); },
          [set](Session&, CustomListBox& c, const Arguments& args) {
            (c.*set)(args.Colour(1, "the colour"));
          },
          "COLOUR"};
}

Property BooleanProperty(clb::Boolean (CustomListBox::*get)() const,
                         void (CustomListBox::*set)(clb::Boolean)) {
  return {[get](CustomListBox& c) { return std::to_string((c.*get)()); },
          [set](Session&, CustomListBox& c, const Arguments& args) {
            (c.*set)(args.Boolean(1, "the value"));
          },
          "NUMBER"};
}

// The font keeps its name in WTF-8, which can carry an unpaired surrogate, so a name that set
// would refuse can still be read and printed here.
std::string DescribeFont(const clb::FontRef& font) {
  // The bare word cannot be taken for a font called "nothing", since a real name is printed in
  // quotes.
  if (!font) return "nothing";
  return QuoteText(clb::Utf16FromWtf8(font->Name)) + " " + FormatDouble(font->Size);
}

// Font sizes the shell hands over; the host draws text at this many points and no more.
constexpr double kLargestFontSize = 2048;

Property FontProperty() {
  return {[](CustomListBox& c) { return DescribeFont(c.FontInfo()); },
          [](Session& session, CustomListBox& c, const Arguments& args) {
            const std::u16string name = args.Text(1, "NAME");
            if (name.find(u'\0') != std::u16string::npos) {
              throw ShellFailure("a font name must not hold a NUL character");
            }
            const double size = args.Double(2, "SIZE");
            // Written as a negated range so that a NaN, which fails every comparison, is refused
            // too. 0 is refused and 2048 accepted.
            if (!(size > 0 && size <= kLargestFontSize)) {
              throw ShellFailure("SIZE must be more than 0 and at most 2048 points");
            }
            // A fresh font object is filled in and handed over last. A refused size or a name with
            // an unpaired surrogate therefore throws before the control's present font is touched.
            clb::FontRef font = session.Host().NewFont();
            font->Name = Utf16ToUtf8(name);
            font->Size = size;
            c.SetFontInfo(font);
          },
          "\"NAME\" SIZE", 2};
}

Property PictureProperty() {
  return {[](CustomListBox& c) { return DescribePicture(c.Picture()); },
          [](Session& session, CustomListBox& c, const Arguments& args) {
            c.SetPicture(PictureArgument(session, args, 1));
          },
          "FILE|empty|nothing"};
}

// One entry here is all a new property needs: get, set and the list in the unknown-name message
// all read this table.
const std::map<std::string, Property, std::less<>>& Properties() {
  static const std::map<std::string, Property, std::less<>> properties = {
      {Named(PropertyId::Graphical),
       BooleanProperty(&CustomListBox::Graphical, &CustomListBox::SetGraphical)},
      {Named(PropertyId::Picture), PictureProperty()},
      {Named(PropertyId::FontInfo), FontProperty()},
      {Named(PropertyId::SelBoxColor),
       ColourProperty(&CustomListBox::SelBoxColor, &CustomListBox::SetSelBoxColor)},
      {Named(PropertyId::ForeColor),
       ColourProperty(&CustomListBox::ForeColor, &CustomListBox::SetForeColor)},
      {Named(PropertyId::ScrollBarBorderColor),
       ColourProperty(&CustomListBox::ScrollBarBorderColor,
                      &CustomListBox::SetScrollBarBorderColor)},
      {Named(PropertyId::ScrollBarBackColor),
       ColourProperty(&CustomListBox::ScrollBarBackColor, &CustomListBox::SetScrollBarBackColor)},
      {Named(PropertyId::BackColor),
       ColourProperty(&CustomListBox::BackColor, &CustomListBox::SetBackColor)},
      {Named(PropertyId::Sorted),
       BooleanProperty(&CustomListBox::Sorted, &CustomListBox::SetSorted)},
  };
  return properties;
}

// The reference stays valid after the return, because the table is static and nothing changes it
// once built.
const Property& FindProperty(const Arguments& args) {
  const std::string name = args.Word(0, "NAME");
  const auto property = Properties().find(name);
  if (property == Properties().end()) {
    throw ShellFailure("no property " + name + "; the properties are " + Names(Properties()));
  }
  return property->second;
}

std::optional<std::string> Get(Session& session, const Arguments& args) {
  args.ExpectCount(1, 1);
  return FindProperty(args).get(session.Control());
}

std::optional<std::string> Set(Session& session, const Arguments& args) {
  if (args.Count() == 0) args.FailUsage();
  const Property& property = FindProperty(args);
  // The count depends on the property, so it is checked only after the lookup, and the usage shown
  // is the property's own, as in set FontInfo "NAME" SIZE.
  args.ExpectCount(1 + property.values, 1 + property.values,
                   "set " + args.Word(0, "NAME") + " " + property.usage);
  // The value is converted inside the setter, after the control has been fetched, so with no
  // control that is reported before a bad value.
  property.set(session, session.Control(), args);
  return kOk;
}

// select N: selects row N from code, through the call the control has beside its methods.
std::optional<std::string> Select(Session& session, const Arguments& args) {
  args.ExpectCount(1, 1);
  const clb::Integer index = args.Integer(0, "N");
  // Here the number is read before the control is fetched, so a bad N is reported first.
  session.Control().SetListindex(index);
  return kOk;
}

std::optional<std::string> Notices(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  Json names = Json::array();
  // Taking the notices empties the session's list, so each is printed once. With none waiting, the
  // answer is an empty array, not null.
  for (const std::string& name : session.TakeNotices()) names.push_back(name);
  return WriteJson(names);
}

}  // namespace

// Each usage text is handed to the command's Arguments when its line is dispatched. Assigning by
// name replaces an entry already in the table under that name.
void AddMemberCommands(CommandTable& table) {
  table["call"] = {Call, "call NAME [ARGS]"};
  table["select"] = {Select, "select N"};
  table["get"] = {Get, "get NAME"};
  table["set"] = {Set, "set NAME VALUE"};
  table["notices"] = {Notices, "notices"};
}

}  // namespace shell
