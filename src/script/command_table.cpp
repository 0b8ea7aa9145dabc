/*
 * Turns the built-in list of command texts into a table indexed directly by a command's three
 * letters, and picks the letter that governs each argument. Build and ParseCommandLine both
 * compute the slot with CommandIndex, so they agree on it. Until Build has run, every lookup finds
 * nothing.
 */
#include "script/command_table.h"

#include <cstring>

namespace hestrel {

// Build stops only at the dashed row, so that row must stay last.
const char* const kCommandList[] = {
    "@SEF NN", "@SEA ", "@SES N", "@SEE N", "@SEP N", "@SEL S", "@SVW N", "@SVY N", "@SVF N",
    "@SVS ", "@SVE ", "@SVP ", "@SVL S", "@SMW N", "@SMY N", "@SMF N", "@SMS ", "@SME ", "@SMP ",
    "@SML S", "@MNF N", "@FWN SN", "@FWS SS", "@FRN Sn", "@FRS Ss", "@FRA Sn", "@FDN a.",
    "@FDF SN", "@TCV NNN", "@TCP NNNN", "@TCT NNS", "@TUD N", "@BCR NNN", "@BCN NNN", "@BCH NNN",
    "@BCE NNN", "@BCO NNN", "@BSW ", "@ASV NNn", "@APS NN", "@AST NN", "@APL NN", "@ALC NNNN",
    "@APE NNN", "@APT NNN", "@AHC NN", "@AES NN", "@ACS N", "@AER ", "@ADA NNNNN", "@ADR NNN",
    "@LDT NN", "@LDG S.", "@LSH N.", "@LTB N", "@LTT N", "@LEF NN", "@LUT NN", "@LUD ", "@LDA ",
    "@LCS S", "@LCA ", "@LCL N", "@LLP NNNS", "@LLD NS", "@EOP A", "@EBP ", "@EMD ", "@CCP ",
    "@CIR n", "@CIS S", "@CIP N", "@CIE ", "@CIT S", "@CLR ", "@FRD nN", "@CLS n", "@CCT N",
    "@CCW ", "@CWT N", "@CED ", "@CJP S", "@CIF NS", "@CDG a.", "@CDW a.", "@CDF a.", "@CFM A.",
    "---- ",
};

void CommandSignatureTable::Build() {
  entries_.fill(nullptr);
  for (const char* const* p = kCommandList; (*p)[0] != '-'; ++p) {
    const char* text = *p;
    const int32_t index = CommandIndex(text[1], text[2], text[3]);
    if (index < 0) continue;
    // The signature is the text after the first five bytes; the entries point
    // into the list, which lives as long as the program.
    entries_[static_cast<size_t>(index)] = std::strlen(text) > 5 ? text + 5 : "";
  }
  built_ = true;
}

void CommandSignatureTable::Clear() {
  entries_.fill(nullptr);
  built_ = false;
}

size_t CommandSignatureTable::Count() const {
  size_t n = 0;
  for (const char* e : entries_) n += e != nullptr;
  return n;
}

int32_t CommandIndex(char c1, char c2, char c3) {
  auto ok = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (!ok(c1) || !ok(c2) || !ok(c3)) return -1;
  // Base 26 with A as 0: "ABC" gives 0 * 676 + 1 * 26 + 2 = 28, and "ZZZ" gives 17575, the last
  // slot.
  return (c1 - 'A') * 676 + (c2 - 'A') * 26 + (c3 - 'A');
}

char SignatureLetter(std::string_view signature, size_t i) {
  const size_t n = signature.size();
  if (n == 0) return 0;
  // For "a." argument 5 is governed by "a"; for "Sn" argument 2 gets 0, and ParseCommandLine then
  // accepts a value of any kind.
  if (i >= n) return signature[n - 1] == '.' && n >= 2 ? signature[n - 2] : 0;
  if (signature[i] == '.') return i > 0 ? signature[i - 1] : 0;
  return signature[i];
}

}  // namespace hestrel
