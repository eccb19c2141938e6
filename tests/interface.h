// The interface of each plug-in as plugins/NAME/interface.txt describes it: input and output
// counts, its messages in check order, its warnings, the positions of its size and mode
// arguments, its smoke call, and a generator of valid calls. The Octave driver
// (tests/octave/hostile_test.m) reads the same files; docs/testing.md gives the grammar.
#ifndef NUMPLUG_TESTS_INTERFACE_H
#define NUMPLUG_TESTS_INTERFACE_H

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace iface {

using Words = std::vector<std::string>;
using Dims = std::vector<std::size_t>;
using Value = std::vector<double>;  // every generator variable is a vector; a scalar has one element

// Filled in one pass by readInterface, which guarantees only that both counts are positive and
// that there is at least one message; every other member may be left empty.
struct Interface {
  std::string name;
  int maxIn = 0, maxOut = 0;
  std::vector<int> sizeArgs;  // 0-based positions of size and mode arguments
  std::vector<std::string> messages, warnings;
  std::string smoke, result;
  std::vector<Words> program;  // the generator, one statement a line
  // The bounds the record's large calls draw variables from ("large V LO HI"), by variable.
  std::map<std::string, std::pair<int, int>> large;
};

inline std::string sourceDir() { return NUMPLUG_SOURCE_DIR; }

// The names in plugins/LIST, in its order: the first word of every line not a comment.
inline std::vector<std::string> listedPlugins() {
  std::ifstream in(sourceDir() + "/plugins/LIST");
  if (!in) throw std::runtime_error("cannot read plugins/LIST");
  std::vector<std::string> names;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    // On a blank line the extraction fails, so word[0] is read only when there is a word.
    if (s >> word && word[0] != '#') names.push_back(word);
  }
  return names;
}

inline Words split(const std::string& line) {
  std::istringstream s(line);
  Words w;
  std::string t;
  while (s >> t) w.push_back(t);
  return w;
}

// Reads plugins/NAME/interface.txt; throws with the file and line on anything it does not know.
inline Interface readInterface(const std::string& name) {
  const std::string path = sourceDir() + "/plugins/" + name + "/interface.txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Interface f;
  f.name = name;
  std::string line;
  // The number advances on blank and comment lines too, so the one in an error is the line's real
  // position in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    const Words w = split(line);
    // split never yields an empty word, so once w is known to be non-empty w[0][0] exists.
    if (w.empty() || w[0][0] == '#') continue;
    // The raw text after the key, with inner spacing intact, because messages are later compared
    // whole. For "message too few" this starts at 0 + 7 + 1 = 8 and gives "too few". A key
    // standing alone skips no separator; the extra 1 could put the start past the end of the line
    // and make substr throw.
    const std::string rest = line.substr(line.find(w[0]) + w[0].size() + (w.size() > 1 ? 1 : 0));
    const std::string& key = w[0];
    try {
      if (key == "inputs" && w.size() == 2) f.maxIn = std::stoi(w[1]);
      else if (key == "outputs" && w.size() == 2) f.maxOut = std::stoi(w[1]);
      else if (key == "sizeargs")
        for (std::size_t k = 1; k < w.size(); ++k) f.sizeArgs.push_back(std::stoi(w[k]) - 1);
      else if (key == "message") f.messages.push_back(rest);
      else if (key == "warning") f.warnings.push_back(rest);
      else if (key == "smoke") f.smoke = rest;
      else if (key == "result") f.result = rest;
      else if (key == "large" && w.size() == 4) f.large[w[1]] = {std::stoi(w[2]), std::stoi(w[3])};
      else f.program.push_back(w);
    } catch (const std::logic_error&) {
      // std::stoi reports both a non-number and an out-of-range one with types derived from
      // std::logic_error, so either is turned into an error naming the file and line.
      throw std::runtime_error(path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"");
    }
  }
  // The counts start at 0, so a missing line is caught the same way as an explicit zero.
  if (f.maxIn <= 0 || f.maxOut <= 0 || f.messages.empty())
    throw std::runtime_error(path + ": inputs, outputs and messages are required");
  return f;
}

// ---- Expressions --------------------------------------------------------------------------
// Numbers, variables, prod(e), ( ), ^, unary - and !, * /, + -, == < >, &, |: element by
// element, a scalar against a vector of any length.

class Expr {
 public:
  // The text is copied but the variables are held by reference, so the map must outlive the
  // object.
  Expr(const std::string& text, const std::map<std::string, Value>& vars) : s_(text), vars_(vars) {}
  // Good for one call, since the position is not rewound. Nothing skips blanks, so "a + b" stops
  // after "a" and fails here on the remaining text.
  Value eval() {
    Value v = disjunction();
    if (p_ != s_.size()) fail("unexpected '" + s_.substr(p_) + "'");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error("expression " + s_ + ": " + why);
  }
  // Moves the position only on a match, so callers can try one operator after another. At the end
  // of the text the comparison is with an empty string and fails.
  bool eat(const char* op) {
    const std::size_t n = std::char_traits<char>::length(op);
    if (s_.compare(p_, n, op) != 0) return false;
    p_ += n;
    return true;
  }
  template <class F>
  Value apply(const Value& a, const Value& b, F f) const {
    // A scalar takes the other operand's length, even zero: a scalar with an empty vector gives an
    // empty result.
    if (a.size() != b.size() && a.size() != 1 && b.size() != 1) fail("operands of different lengths");
    const std::size_t n = a.size() == 1 ? b.size() : a.size();
    Value r(n);
    for (std::size_t k = 0; k < n; ++k) r[k] = f(a[a.size() == 1 ? 0 : k], b[b.size() == 1 ? 0 : k]);
    return r;
  }
  // The loosest level; each level below parses its operands with the next tighter one. Both sides
  // are always evaluated, so an unknown variable to the right of a true operand still throws.
  Value disjunction() {
    Value v = conjunction();
    while (eat("|")) v = apply(v, conjunction(), [](double a, double b) { return double(a != 0 || b != 0); });
    return v;
  }
  Value conjunction() {
    Value v = comparison();
    while (eat("&")) v = apply(v, comparison(), [](double a, double b) { return double(a != 0 && b != 0); });
    return v;
  }
  // Chains group from the left on 0/1 results: 3>2>1 becomes 1>1, which is 0. There is no "<=":
  // the "<" is taken and the "=" then fails as a missing value.
  Value comparison() {
    Value v = sum();
    for (;;) {
      if (eat("==")) v = apply(v, sum(), [](double a, double b) { return double(a == b); });
      else if (eat("<")) v = apply(v, sum(), [](double a, double b) { return double(a < b); });
      else if (eat(">")) v = apply(v, sum(), [](double a, double b) { return double(a > b); });
      else return v;
    }
  }
  Value sum() {
    Value v = product();
    for (;;) {
      if (eat("+")) v = apply(v, product(), [](double a, double b) { return a + b; });
      else if (eat("-")) v = apply(v, product(), [](double a, double b) { return a - b; });
      else return v;
    }
  }
  Value product() {
    Value v = unary();
    for (;;) {
      if (eat("*")) v = apply(v, unary(), [](double a, double b) { return a * b; });
      else if (eat("/")) v = apply(v, unary(), [](double a, double b) { return a / b; });
      else return v;
    }
  }
  // Binds looser than ^ but tighter than the rest: -2^2 is -4, and !a==b means (!a)==b.
  Value unary() {
    if (eat("-")) return apply({-1.0}, unary(), [](double a, double b) { return a * b; });
    if (eat("!")) return apply({0.0}, unary(), [](double, double b) { return double(b == 0); });
    return power();
  }
  // Groups from the left, so 2^3^2 is 64, not 512. The exponent is a primary, so a negative one
  // needs parentheses, as in 2^(-1).
  Value power() {
    Value v = primary();
    while (eat("^")) v = apply(v, primary(), [](double a, double b) { return std::pow(a, b); });
    return v;
  }
  Value primary() {
    if (eat("(")) {
      Value v = disjunction();
      if (!eat(")")) fail("missing ')'");
      return v;
    }
    const std::size_t start = p_;
    // A sign never starts a number here; unary has already taken it. strtod also reads exponents,
    // so 1e3 is one number.
    if (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) {
      char* end = nullptr;
      const double v = std::strtod(s_.c_str() + p_, &end);
      p_ = end - s_.c_str();
      return {v};
    }
    while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
    const std::string id = s_.substr(start, p_ - start);
    if (id.empty()) fail("expected a value at '" + s_.substr(p_) + "'");
    if (id == "NaN") return {std::nan("")};
    if (id == "Inf") return {HUGE_VAL};
    // Without a following parenthesis, prod is looked up as an ordinary variable. NaN and Inf,
    // tested earlier, always hide variables of those names.
    if (id == "prod" && eat("(")) {
      const Value a = disjunction();
      if (!eat(")")) fail("missing ')'");
      // Starting at 1 makes the product of an empty vector 1.
      double r = 1;
      for (double x : a) r *= x;
      return {r};
    }
    const auto it = vars_.find(id);
    if (it == vars_.end()) fail("unknown variable " + id);
    return it->second;
  }

  const std::string s_;
  const std::map<std::string, Value>& vars_;
  std::size_t p_ = 0;
};

inline Value evaluate(const std::string& text, const std::map<std::string, Value>& vars) {
  return Expr(text, vars).eval();
}

// An empty vector is rejected as well as a longer one, so v[0] exists.
inline double scalarOf(const Value& v, const std::string& what) {
  if (v.size() != 1) throw std::runtime_error(what + " is not a scalar");
  return v[0];
}

}  // namespace iface

#endif
