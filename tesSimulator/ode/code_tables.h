#pragma once
// The compiled terms of one partition. Compiling writes into every term
// record the partition positions of its participants (local variable or
// fixed entry), their flags and the all-integrated byte, and packs the terms
// into flat arrays per kind: positions, weights (sign × factor) and rates
// side by side. The right-hand side and the Jacobian-vector product walk
// these arrays only. Terms whose participants are all integrated are
// evaluated without a single flag test, from runs of like terms and
// lines of consecutive exchange rows gathered from their block; the others go
// through their flags term by term.
//
// The rows are split into pieces of consecutive rows, and every piece has
// its own share of the tables: the terms that write one of its rows, in the
// order of the whole. A piece writes only its own rows, so pieces can be
// evaluated side by side, each row by one thread; a term whose rows lie in
// several pieces is evaluated by each of them, for its rows there. Every row
// receives the same additions in the same order as with one piece, so the
// results do not depend on the piece size or on the number of threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tesSimulator/chemistry/term_kinds.h"

namespace Tessura {

class MembraneChemistry;
class VolumeChemistry;
struct OdePartition;

// The terms of one kind on one path, `width` compiled participants each, in
// resolution order.
struct CompiledBlock {
  std::vector<int> position;
  std::vector<double> weight;  // −factor for a consumed row, +factor for a
                               // produced one, 0 for a read-only one;
                               // empty for an exchange kind
  std::vector<double> rate;
  std::vector<std::uint8_t> fixed;  // flagged block only
  // Integrated first- and second-order terms, until gathered into runs: the
  // term's place in its chemistry's list. Like elements list like terms in
  // the same places, so terms of one place and pattern form long runs.
  std::vector<int> listPosition;

  int count() const { return static_cast<int>(rate.size()); }
  void clear();
};

// Exchange terms gathered by the row they change: row r of `own` takes the
// terms start[r] to start[r + 1] − 1, each with the row it reads and its
// rate, so a row is read and written once however many terms it has.
struct ExchangeRows {
  std::vector<int> own;
  std::vector<int> start{0};
  std::vector<int> other;
  std::vector<double> rate;
  std::vector<std::uint8_t> otherFixed;  // flagged rows only

  int rowCount() const { return static_cast<int>(own.size()); }
  void clear();
  // Gathers the terms of a block of width-2 exchange terms, own row at
  // resolution position `ownAt`; terms of a fixed own row change nothing
  // and are dropped.
  void gather(const CompiledBlock& block, int ownAt, bool flagged);
};

// Integrated terms of one kind in runs: from one term of a run to the next
// every position advances by the run's stride while rate and weights stay
// the same (the terms of one kind in a row of like elements). A run is
// evaluated from the positions of its first term, with no index loaded per
// term; terms keep their order, so the sums are those of the terms one by
// one. A term that starts no run with its successor is a run of length 1.
struct TermRuns {
  std::vector<int> position;   // `width` per run: the first term's positions
  std::vector<double> weight;  // `width` per run
  std::vector<double> rate;
  std::vector<int> stride;
  std::vector<int> length;
  // 1 for a run of stride 1 whose rows of different participants never
  // meet: two repetitions may then be evaluated participant by participant,
  // which gives the same sums and lets the compiler pair them.
  std::vector<std::uint8_t> pairwise;
  // 1 for a single term whose rows lie in several pieces: only the rows of
  // the evaluating piece are written.
  std::vector<std::uint8_t> crossing;
  // When every weight of a run is +1 or −1 (most terms: a consumed and a
  // produced row): bit r set for a weight −1, so the flux is added or
  // subtracted with no multiplication, which gives the same numbers;
  // kWeighted otherwise.
  static constexpr std::uint8_t kWeighted = 0xFF;
  std::vector<std::uint8_t> signs;

  int runCount() const { return static_cast<int>(rate.size()); }
  void clear();
  void gather(const CompiledBlock& block, int width);
  // Appends `length` terms of run u of `from`, starting at its term `first`.
  void appendPart(const TermRuns& from, int width, int u, int first, int length, bool crosses);
};

// Integrated exchange terms by the row they change, as lines: a line is a
// range of consecutive rows whose terms read at the same offsets (read row
// − own row) in the same order, such as the species of a row of like cubes
// numbered cube by cube. The rates may differ from row to row; they are kept
// per shape, term by term over the shape's rows, and lines with equal
// offsets and rates share one shape. A line is evaluated as one loop over
// consecutive rows with no index loaded per term, and the compiler may take
// several rows at once: each row still gets its own terms, in list order,
// into its own sum, so every sum is that of the terms one by one.
struct ExchangeLines {
  // How a shape keeps its rates. Most rows take one rate for all their
  // terms (a species spreading alike to every face), and often a whole
  // shape does: a line then loads one rate per row, or none.
  enum class Rates : std::uint8_t {
    PerTerm,  // term t of row j at rateStart[s] + t·shapeRows[s] + j
    PerRow,   // every term of row j at rateStart[s] + j
    Shared,   // every term of every row at rateStart[s]
  };
  // Shape s: offsets offsetStart[s] … offsetStart[s + 1] − 1, for
  // shapeRows[s] rows; its rates from rateStart[s], laid out as
  // shapeRates[s] says.
  std::vector<int> offsetStart{0};
  std::vector<int> offset;
  std::vector<int> shapeRows;
  std::vector<std::size_t> rateStart;
  std::vector<Rates> shapeRates;
  std::vector<double> rate;
  // Line u: rows lineFirst[u] … lineFirst[u] + lineLength[u] − 1, the rows
  // lineSkip[u] … of shape lineShape[u].
  std::vector<int> lineFirst;
  std::vector<int> lineLength;
  std::vector<int> lineShape;
  std::vector<int> lineSkip;

  int lineCount() const { return static_cast<int>(lineFirst.size()); }
  int shapeCount() const { return static_cast<int>(shapeRows.size()); }
  void clear();
  // Shapes and lines of the rows `rows` (own rows ascending).
  void gather(const ExchangeRows& rows);
  void addLine(int first, int length, int shape, int skip);
  // out[r] += Σ k (x(r + offset) − x(r)) over the rows of the lines of
  // `lines`, which are lines of these shapes.
  void evaluate(const ExchangeLines& lines, const double* x, double* out) const;

 private:
  // The shape of rows `from` … `to` − 1 of `rows`, made when no shape has
  // the same offsets and rates.
  int shapeOf(const ExchangeRows& rows, int from, int to);
  // The rate of term t of row j of shape s.
  double rateOf(int s, int t, int j) const;
  std::unordered_map<std::uint64_t, std::vector<int>> shapesByHash_;  // while gathering
};

struct KindCode {
  FluxShape shape = FluxShape::FirstOrder;
  int width = 0;
  // Resolution positions of the flux participants: the rate participants
  // (second-order: both), or for an exchange the gaining own row (first)
  // and the other (second).
  int first = 0;
  int second = 0;
  // The compiled terms; the integrated block is only the compiler's output,
  // gathered into runs or lines; the runs are handed to the pieces and then
  // released, the lines' shapes are kept for the pieces' lines.
  CompiledBlock integrated;
  CompiledBlock flagged;
  int integratedCount = 0;
  TermRuns integratedRuns;
  // Exchange kinds: gathered after compilation.
  ExchangeLines integratedLines;
  ExchangeRows flaggedRows;
};

// The share of one kind's terms that writes the rows of one piece.
struct PieceKindCode {
  int kind = 0;
  TermRuns runs;              // first- and second-order kinds
  ExchangeLines lines;  // exchange kinds: lines only, of the kind's shapes
  // Exchange kinds: the rows flaggedRowBegin … flaggedRowEnd − 1 of the
  // kind's flagged rows.
  int flaggedRowBegin = 0;
  int flaggedRowEnd = 0;
  // First- and second-order kinds: the kind's flagged terms with a local
  // row in the piece, in list order.
  std::vector<int> flaggedTerms;
};

struct RowPiece {
  int begin = 0;  // rows begin … end − 1
  int end = 0;
  std::vector<PieceKindCode> kinds;  // in kind order, kinds with no term here left out
};

class CodeTables {
 public:
  // Rows per piece: enough work per piece to outweigh handing it to a
  // thread, few terms whose rows cross into a neighbouring piece.
  static constexpr int kRowsPerPiece = 8192;

  CodeTables();

  // Compiles the partition's membrane chemistries and then its volume
  // chemistries, each list in record order. With `allThroughFlags` every
  // term is evaluated through its flags (the result is the same; used to
  // check the two paths against each other). `rowsPerPiece` changes no
  // result; 0 takes kRowsPerPiece, or the rows as one piece when more than
  // a quarter of the terms would be evaluated by several pieces (variables
  // numbered species by species rather than element by element).
  void build(OdePartition& partition, bool allThroughFlags = false, int rowsPerPiece = 0);
  // A compiled list was changed (entries added, removed or written) after
  // it was compiled.
  bool changedSinceCompiled() const;

  int pieceCount() const { return static_cast<int>(pieces_.size()); }
  // Rows begin … end − 1 of `out` (the rows of `piece`) = dy/dt at y, resp.
  // J·v at y; `fixedValues` are the partition's fixed entries. Writes no
  // other row, so different pieces may be evaluated at the same time.
  void rightHandSideOfPiece(int piece, const double* y, const double* fixedValues, double* out) const;
  void jacobianTimesOfPiece(int piece, const double* y, const double* v, const double* fixedValues,
                            double* out) const;
  // The whole of `out` (every piece), on up to `threads` threads.
  void rightHandSide(const double* y, const double* fixedValues, double* out, int threads = 1) const;
  void jacobianTimes(const double* y, const double* v, const double* fixedValues, double* out,
                     int threads = 1) const;

  int compiledTermCount() const;
  // Heap bytes of the tables (capacity included): the kinds' shapes and
  // flagged terms, the pieces and what watches the compiled lists.
  std::size_t storageBytes() const;
  // Terms left out because a position did not resolve (each one reported).
  int refusedTermCount() const { return refused_; }

 private:
  void reserveFor(const OdePartition& partition);
  // The compiled fields go back into `compiledInto` (the list itself, or
  // null for a list that is not written).
  void compile(const TermList& list, TermList* compiledInto, void* ownChemistry, bool ownIsVolume,
               OdePartition& partition);
  // The same for a diffusion list kept as its links, read link by link
  // without forming its records.
  void compileLinkedDiffusion(const TermList& list, OdePartition& partition);
  // The term's compiled positions into the kind's integrated or flagged
  // block (each participant's global position in `positions`, in
  // resolution order).
  void appendCompiled(KindCode& code, const TermKind& kind, const std::array<double, kMaxTermParticipants>& factors,
                      double rate, std::array<int, kMaxTermParticipants>& positions, OdePartition& partition);
  static std::uint64_t listsDigest(const VolumeChemistry& chemistry);
  static std::uint64_t listsDigest(const MembraneChemistry& chemistry);
  void clear();
  // Hands the gathered terms of every kind to the pieces of `rows` rows;
  // answers how many first- and second-order terms the pieces evaluate in
  // all (a term in several pieces counts once for each).
  long splitIntoPieces(int rows, int rowsPerPiece);
  PieceKindCode& pieceEntry(int piece, int kind);
  void splitRuns(int kind, const KindCode& code);
  void splitLines(int kind, const KindCode& code);
  void splitFlagged(int kind, const KindCode& code);
  int pieceOfRow(int row) const { return row / rowsPerPiece_; }

  // Every compiled chemistry, watched as a whole: one digest of the
  // revisions and counts of all its lists (empty ones too: a term added
  // later must be compiled). A record per list would cost more than many
  // of the lists it watches.
  struct Source {
    const void* chemistry;
    std::uint64_t digest;
    bool volume;
  };
  std::vector<Source> sources_;
  // Volume chemistries that had no term lists when compiled are not given
  // lists just to watch them, nor a record each (a large grid has millions
  // of such elements): lists made for any chemistry after compiling count
  // as a change (VolumeChemistry::termListsMade).
  std::uint64_t termListsMade_ = 0;
  std::array<KindCode, kTermKindCount> kinds_;
  std::vector<RowPiece> pieces_;
  int rowsPerPiece_ = kRowsPerPiece;
  bool allThroughFlags_ = false;
  int refused_ = 0;
};

}  // namespace Tessura
