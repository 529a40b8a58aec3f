#pragma once
// Records whose JSON is declared once. A record lists its fields in one
// function beside it, found by argument lookup:
//
//   template <class Visit>
//   void each_field(const PowerPlanInfo& r, Visit&& field) {
//     field("guid", r.guid);
//     field("tweakId", r.tweak_id, omit_when_absent);
//   }
//
// and both the JSON it is written as (record_json) and the shape a test
// holds against the front end's types (record_shape) come from that list.
// Keys are written in the declared order. A std::optional is null when
// absent, unless its field is marked omit_when_absent; a float takes its
// shortest form (float_to_json); a json value is passed on as it came.
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "util/json_text.h"

namespace qb {

// The reply of a command that only acts: null.
struct Nothing {};

// An object whose members are passed on as they came (a database row, a
// tool's record): written as is, declared as text keys to unknown values.
struct AnyObject {
  json value = json::object();
};

// Marks a field that is left out, rather than written null, when absent.
struct OmitWhenAbsent {};
inline constexpr OmitWhenAbsent omit_when_absent{};

namespace json_record {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_text_map : std::false_type {};
template <class T>
struct is_text_map<std::map<std::string, T>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

template <class... How>
constexpr bool omitted_when_absent = (std::is_same_v<std::decay_t<How>, OmitWhenAbsent> || ...);

}  // namespace json_record

template <class T>
ordered_json record_json(const T& value) {
  using namespace json_record;
  if constexpr (std::is_same_v<T, Nothing>) {
    return nullptr;
  } else if constexpr (std::is_same_v<T, AnyObject>) {
    return ordered_json(value.value);
  } else if constexpr (std::is_same_v<T, json> || std::is_same_v<T, ordered_json>) {
    return ordered_json(value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return std::string(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return float_to_json(value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return value;
  } else if constexpr (is_optional<T>::value) {
    return value ? record_json(*value) : ordered_json(nullptr);
  } else if constexpr (is_vector<T>::value) {
    ordered_json items = ordered_json::array();
    for (const auto& item : value) items.push_back(record_json(item));
    return items;
  } else if constexpr (is_text_map<T>::value) {
    ordered_json object = ordered_json::object();
    for (const auto& [key, item] : value) object[key] = record_json(item);
    return object;
  } else if constexpr (is_variant<T>::value) {
    return std::visit([](const auto& held) { return record_json(held); }, value);
  } else {
    ordered_json object = ordered_json::object();
    each_field(value, [&object](const char* key, const auto& member, auto... how) {
      if constexpr (omitted_when_absent<decltype(how)...>) {
        if (member) object[key] = record_json(*member);
      } else {
        object[key] = record_json(member);
      }
    });
    return object;
  }
}

namespace json_record {

// Writes record_text (below) into a string.
class TextWriter {
 public:
  explicit TextWriter(std::string& out)
      : out_(out), serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                               ordered_json::error_handler_t::replace) {}
  void raw(char c) { out_.push_back(c); }
  void value(const ordered_json& v) { serializer_.dump(v, false, false, 0); }
  // A text as the serializer writes it; one of printable ASCII alone, with
  // nothing to escape (the names of members, ids, most values), is copied
  // between its quotes as it stands, which is what the serializer would
  // write, without making a JSON value of it first.
  void text(std::string_view s) {
    for (const char c : s) {
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
        value(ordered_json(std::string(s)));
        return;
      }
    }
    out_.push_back('"');
    out_.append(s);
    out_.push_back('"');
  }
  void key(const char* name) {
    text(name);
    raw(':');
  }

  template <class T>
  void write(const T& value) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
      text(value);
    } else if constexpr (std::is_same_v<T, bool>) {
      out_.append(value ? "true" : "false");
    } else if constexpr (std::is_integral_v<T>) {
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, value);
      out_.append(digits, written.ptr);
    } else if constexpr (is_optional<T>::value) {
      if (value) {
        write(*value);
      } else {
        out_.append("null");
      }
    } else if constexpr (is_vector<T>::value) {
      raw('[');
      bool first = true;
      for (const auto& item : value) {
        if (!first) raw(',');
        first = false;
        write(item);
      }
      raw(']');
    } else if constexpr (is_text_map<T>::value) {
      raw('{');
      bool first = true;
      for (const auto& [name, item] : value) {
        if (!first) raw(',');
        first = false;
        text(name);
        raw(':');
        write(item);
      }
      raw('}');
    } else if constexpr (is_variant<T>::value) {
      std::visit([this](const auto& held) { this->write(held); }, value);
    } else if constexpr (std::is_class_v<T> && !std::is_same_v<T, Nothing> && !std::is_same_v<T, AnyObject> &&
                         !std::is_same_v<T, json> && !std::is_same_v<T, ordered_json>) {
      raw('{');
      bool first = true;
      each_field(value, [this, &first](const char* name, const auto& member, auto... how) {
        if constexpr (omitted_when_absent<decltype(how)...>) {
          if (!member) return;
        }
        if (!first) raw(',');
        first = false;
        key(name);
        if constexpr (omitted_when_absent<decltype(how)...>) {
          write(*member);
        } else {
          write(member);
        }
      });
      raw('}');
    } else {
      this->value(record_json(value));
    }
  }

 private:
  std::string& out_;
  nlohmann::detail::serializer<ordered_json> serializer_;
};

}  // namespace json_record

// record_json's text, as to_json_text writes it, written as the record is
// walked instead of from a tree built first: a reply of many rows costs
// its text and not the text and a tree. Each value other than a record,
// list, map, variant or optional is written from its record_json.
template <class T>
void write_record_text(const T& value, std::string& out) {
  json_record::TextWriter(out).write(value);
}

template <class T>
std::string record_text(const T& value) {
  std::string out;
  write_record_text(value, out);
  return out;
}

// The shape of T's JSON: "string", "number", "boolean", "null" or
// "unknown" (passed on as it came); {"nullable": S}, {"list": S},
// {"map": S} (text keys), {"union": [S...]}, or {"record": [{"key", "shape",
// "omittable"}...]} in the declared order.
template <class T>
ordered_json record_shape() {
  using namespace json_record;
  if constexpr (std::is_same_v<T, Nothing>) {
    return "null";
  } else if constexpr (std::is_same_v<T, AnyObject>) {
    return ordered_json{{"map", "unknown"}};
  } else if constexpr (std::is_same_v<T, json> || std::is_same_v<T, ordered_json>) {
    return "unknown";
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_arithmetic_v<T>) {
    return "number";
  } else if constexpr (is_optional<T>::value) {
    return ordered_json{{"nullable", record_shape<typename T::value_type>()}};
  } else if constexpr (is_vector<T>::value) {
    return ordered_json{{"list", record_shape<typename T::value_type>()}};
  } else if constexpr (is_text_map<T>::value) {
    return ordered_json{{"map", record_shape<typename T::mapped_type>()}};
  } else if constexpr (is_variant<T>::value) {
    return []<class... Held>(std::variant<Held...>*) {
      return ordered_json{{"union", ordered_json::array({record_shape<Held>()...})}};
    }(static_cast<T*>(nullptr));
  } else {
    ordered_json fields = ordered_json::array();
    // The list is walked over a default record: only the members' types count.
    each_field(T{}, [&fields](const char* key, const auto& member, auto... how) {
      using Member = std::decay_t<decltype(member)>;
      ordered_json field{{"key", key}};
      if constexpr (omitted_when_absent<decltype(how)...>) {
        field["shape"] = record_shape<typename Member::value_type>();
        field["omittable"] = true;
      } else {
        field["shape"] = record_shape<Member>();
      }
      fields.push_back(std::move(field));
    });
    return ordered_json{{"record", std::move(fields)}};
  }
}

namespace json_record {

template <class T>
void read_value(const json* found, T& out) {
  if constexpr (is_optional<T>::value) {
    // A JSON member keeps a null it was given; only a missing one is absent.
    if (!found || (found->is_null() && !std::is_same_v<typename T::value_type, json>)) {
      out.reset();
    } else {
      read_value(found, out.emplace());
    }
  } else if constexpr (std::is_same_v<T, json>) {
    out = found ? *found : json();
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = !found || found->is_null() ? std::string() : found->is_string() ? found->get<std::string>() : found->dump();
  } else {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "rows hold texts and whole numbers");
    out = found && (found->is_number() || found->is_boolean()) ? found->get<T>() : T{};
  }
}

}  // namespace json_record

// A flat record read by its declared keys, each value as `find(key)` gives
// it (null when there is none): a value of another kind than its member's
// reads as the member's kind (null or missing as empty or 0, a number in a
// text member as its text), so the reply keeps its declared shape whatever a
// file holds.
template <class T, class Find>
T read_record_by(Find&& find) {
  T record{};
  each_field(record, [&find](const char* key, const auto& member, auto...) {
    // The visit hands out const members; the record itself is ours to fill.
    json_record::read_value(find(key), const_cast<std::decay_t<decltype(member)>&>(member));
  });
  return record;
}

// The same from an object's members (a database row, a tool's record).
template <class T>
T read_record(const json& object) {
  return read_record_by<T>([&object](const char* key) -> const json* {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  });
}

}  // namespace qb
