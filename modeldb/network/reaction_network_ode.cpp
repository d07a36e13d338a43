// The network as mass-action ODE text, the consistency report and the sort
// of the size classes by notation on which the numbering rests.

#include "modeldb/network/reaction_network.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

namespace {

QString rateText(double rate) { return QString::number(rate, 'g', 6); }

QString shortText(const MoleculeComplex* complex) { return complex ? complex->toQString(false) : QString(); }

}  // namespace

void sortByNotation(ComplexList& list) {
  // Stable, so that two equal texts both keep a place.
  std::vector<MoleculeComplex*> items = list.items();
  std::stable_sort(items.begin(), items.end(), [](const MoleculeComplex* a, const MoleculeComplex* b) {
    return a->notation < b->notation;
  });
  list.clear();
  for (MoleculeComplex* complex : items) list.push(complex);
}

QString ReactionNetwork::getOdeText() {
  std::vector<MoleculeComplex*> numbered;
  for (int size = 1; size <= maxComplexSize; ++size) {
    sortByNotation(pool->classList(size));
    for (MoleculeComplex* complex : pool->classList(size)) numbered.push_back(complex);
  }
  // Numbers by pool index; a complex outside the numbering has number 0.
  std::vector<int> numberByPoolIndex(static_cast<std::size_t>(pool->allSpecies.top()), 0);
  for (std::size_t n = 0; n < numbered.size(); ++n) {
    const int index = numbered[n]->poolIndex;
    if (index >= 0 && index < pool->allSpecies.top()) {
      numberByPoolIndex[static_cast<std::size_t>(index)] = static_cast<int>(n) + 1;
    }
  }
  const auto numberOf = [&](const MoleculeComplex* complex) {
    const int index = complex ? complex->poolIndex : -1;
    if (index < 0 || index >= pool->allSpecies.top() || pool->allSpecies[index] != complex) return 0;
    return numberByPoolIndex[static_cast<std::size_t>(index)];
  };

  // The text's pieces are built as bytes: the notations are UTF-8 (a name
  // keeps every character it was typed with), numbers and rates ASCII; a
  // network has few distinct rates.
  std::unordered_map<std::uint64_t, int> rateIds;
  std::deque<std::string> rateTexts;  // by id; a deque keeps the texts in place
  const auto rateId = [&](double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    auto found = rateIds.find(bits);
    if (found == rateIds.end()) {
      found = rateIds.emplace(bits, static_cast<int>(rateTexts.size())).first;
      rateTexts.push_back(rateText(value).toStdString());
    }
    return found->second;
  };
  const auto rate = [&](double value) -> const std::string& {
    return rateTexts[static_cast<std::size_t>(rateId(value))];
  };
  const auto appendNumber = [](std::string& out, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
  };
  const auto appendY = [&](std::string& out, const MoleculeComplex* complex) {
    out += "y(";
    appendNumber(out, numberOf(complex));
    out += ')';
  };

  const auto digitCount = [](int value) {
    int count = 1;
    for (unsigned rest = static_cast<unsigned>(value < 0 ? -value : value); rest >= 10; rest /= 10) ++count;
    return value < 0 ? count + 1 : count;
  };
  const auto yLength = [&](const MoleculeComplex* complex) {
    return static_cast<std::size_t>(3 + digitCount(numberOf(complex)));
  };

  // Gain terms per product, in the order the equations list them: by the
  // number of the reactant, then decays, transformations and bindings in
  // record order. A pair of sister bindings adds one term, at whichever of
  // the two comes first. `term` sees the product, the reactant, the rate and
  // the partner (null but for bindings); `reactantSeen` sees each reactant
  // before its records.
  const auto forEachGain = [&](const auto& reactantSeen, const auto& term) {
    for (MoleculeComplex* complex : numbered)
      for (const auto& binding : complex->bindings) binding->written = false;
    for (MoleculeComplex* reactant : numbered) {
      reactantSeen(reactant);
      for (const auto& decay : reactant->decays) {
        term(decay->product1, reactant, decay->rate, nullptr);
        if (decay->product2) term(decay->product2, reactant, decay->rate, nullptr);
      }
      for (const auto& transformation : reactant->transformations) {
        term(transformation->product, reactant, transformation->rate, nullptr);
      }
      for (const auto& binding : reactant->bindings) {
        if (binding->written) continue;
        binding->written = true;
        if (binding->sister) binding->sister->written = true;
        term(binding->product, reactant, binding->rate, binding->partner);
      }
    }
  };
  // The gain terms of every product, by product number, as numbers: a
  // count per product first, then the terms in one table. A product outside
  // the numbering (number 0) has no equation, so its terms are dropped.
  struct GainTerm {
    int reactant;
    int partner;  // -1 without one
    int rate;     // id of the rate text
  };
  // The first walk also adds up the length of each equation without its
  // gains, so that the text can be allocated once.
  std::size_t total = 0;
  const auto equationLength = [&](const MoleculeComplex* complex) {
    const std::size_t own = yLength(complex);
    total += 11 + static_cast<std::size_t>(digitCount(numberOf(complex)));  // with a lone "0"
    for (const auto& binding : complex->bindings) {
      total += 3 + (binding->partner == complex ? 2 : 0) + rate(binding->rate).size() + 1 + own + 1 +
               yLength(binding->partner);
    }
    for (const auto& transformation : complex->transformations) {
      total += 3 + rate(transformation->rate).size() + 1 + own;
    }
    for (const auto& decay : complex->decays) total += 3 + rate(decay->rate).size() + 1 + own;
  };
  std::vector<std::size_t> gainStart(numbered.size() + 2, 0);
  forEachGain(equationLength,
              [&](const MoleculeComplex* product, const MoleculeComplex*, double, const MoleculeComplex*) {
                const int number = numberOf(product);
                if (number > 0) ++gainStart[static_cast<std::size_t>(number) + 1];
              });
  for (std::size_t n = 1; n < gainStart.size(); ++n) gainStart[n] += gainStart[n - 1];
  std::vector<GainTerm> gainTerms(gainStart.back());
  std::vector<std::size_t> gainEnd(gainStart.begin(), gainStart.end() - 1);
  forEachGain([](const MoleculeComplex*) {},
              [&](const MoleculeComplex* product, const MoleculeComplex* reactant, double value,
                  const MoleculeComplex* partner) {
                const int number = numberOf(product);
                if (number <= 0) return;
                gainTerms[gainEnd[static_cast<std::size_t>(number)]++] =
                    GainTerm{numberOf(reactant), partner ? numberOf(partner) : -1, rateId(value)};
              });
  const auto gainLength = [&](int number) {
    std::size_t length = 0;
    for (std::size_t t = gainStart[static_cast<std::size_t>(number)];
         t < gainStart[static_cast<std::size_t>(number) + 1]; ++t) {
      const GainTerm& term = gainTerms[t];
      length += 3 + rateTexts[static_cast<std::size_t>(term.rate)].size() + 4 +
                static_cast<std::size_t>(digitCount(term.reactant));
      if (term.partner >= 0) length += 4 + static_cast<std::size_t>(digitCount(term.partner));
    }
    return length;
  };
  const auto appendGains = [&](std::string& out, int number) {
    for (std::size_t t = gainStart[static_cast<std::size_t>(number)];
         t < gainStart[static_cast<std::size_t>(number) + 1]; ++t) {
      const GainTerm& term = gainTerms[t];
      out += " + ";
      out += rateTexts[static_cast<std::size_t>(term.rate)];
      out += "*y(";
      appendNumber(out, term.reactant);
      out += ')';
      if (term.partner >= 0) {
        out += "*y(";
        appendNumber(out, term.partner);
        out += ')';
      }
    }
  };

  // The whole length: the species list, the equations and their gains.
  for (std::size_t n = 0; n < numbered.size(); ++n) {
    total += static_cast<std::size_t>(digitCount(static_cast<int>(n) + 1)) + 3 +
             std::strlen(numbered[n]->notation.c_str());
    total += gainLength(static_cast<int>(n) + 1);
  }

  // Each line is put together as bytes and appended to the text at once, so
  // that no second copy of the whole text is ever held. A species line holds
  // a notation in UTF-8; an equation is ASCII.
  QString text;
  if (total < (std::size_t{1} << 29)) text.reserve(static_cast<int>(total));
  std::string line;
  const auto flush = [&] {
    text.append(QLatin1String(line.data(), static_cast<int>(line.size())));
    line.clear();
  };
  for (std::size_t n = 0; n < numbered.size(); ++n) {
    appendNumber(line, static_cast<int>(n) + 1);
    line += ": ";
    line += numbered[n]->notation.c_str();
    line += '\n';
    text.append(QString::fromUtf8(line.data(), static_cast<int>(line.size())));
    line.clear();
  }
  for (MoleculeComplex* complex : numbered) {
    line += "\nydot(";
    appendNumber(line, numberOf(complex));
    line += ") = ";
    const std::size_t rightSide = line.size();
    for (const auto& binding : complex->bindings) {
      line += " - ";
      if (binding->partner == complex) line += "2*";
      line += rate(binding->rate);
      line += '*';
      appendY(line, complex);
      line += '*';
      appendY(line, binding->partner);
    }
    for (const auto& transformation : complex->transformations) {
      line += " - ";
      line += rate(transformation->rate);
      line += '*';
      appendY(line, complex);
    }
    for (const auto& decay : complex->decays) {
      line += " - ";
      line += rate(decay->rate);
      line += '*';
      appendY(line, complex);
    }
    appendGains(line, numberOf(complex));
    // A complex that takes part in no reaction keeps its amount.
    if (line.size() == rightSide) line += '0';
    flush();
  }
  return text;
}

void ReactionNetwork::checkConsistency() {
  for (int size = 1; size <= maxComplexSize; ++size) {
    for (MoleculeComplex* q : pool->classList(size)) {
      for (std::size_t index = 0; index < q->bindings.size(); ++index) {
        const BindingSynth& b = *q->bindings[index];
        if (b.product && b.product->forbidden) {
          reportLines << QStringLiteral("Binding of ") + shortText(q) + " to " + shortText(b.partner) +
                             " leads to forbidden complex " + shortText(b.product) + ".";
        }
        if (b.sister && b.rate != b.sister->rate) {
          QString line = QStringLiteral("symmetry violation in complex: ") + shortText(q) + "\n in synth: " +
                         QString::asprintf("%i", static_cast<int>(index)) + " with partnersynth " +
                         shortText(b.partner);
          if (b.sister->sister != &b) line += QStringLiteral("\nsynths are not sisters.");
          reportLines << line;
          break;
        }
      }
      for (const auto& decay : q->decays) {
        if (decay->product1 && decay->product1->forbidden) {
          reportLines << QStringLiteral("Decay of ") + shortText(q) + " to forbidden complex " +
                             shortText(decay->product1) + ".";
        }
        if (decay->product2 && decay->product2->forbidden) {
          reportLines << QStringLiteral("Decay of ") + shortText(q) + " to forbidden complex " +
                             shortText(decay->product2) + ".";
        }
      }
      for (const auto& transformation : q->transformations) {
        if (transformation->product && transformation->product->forbidden) {
          reportLines << QStringLiteral("Transformation of ") + shortText(q) + " to forbidden complex " +
                             shortText(transformation->product) + ".";
        }
      }
    }
  }
}
