// korvane's formulas of the coefficients introduced while condensing the
// model, s00278 to s00363: the weighted changes of the stage arrays between
// two stages (shapes A to E over the traded group and the twelve sector
// groups) and the totals of government and private demand, six of them
// divided by the regions' c00047 (no zero divisor allowed).  Routine n
// computes C(n + 18) as statement 2n + 616.
//
// A sum written -SUM runs from +0 and subtracts each term, so an exact zero
// is +0; the loops run with the result's last argument outermost, the sum
// innermost.  The stages are fixed positions (the first element of a
// subset), checked before computing.
#include "programs/korvane/routines.hpp"

#include <vector>

#include "programs/korvane/formulakit.hpp"

namespace korvane {

using namespace kit;

namespace {

using S = FormulaStatement;

// These are array numbers, handed to view and to the check lists. memberArrays relies on their
// numeric order to build an increasing list, so a renumbered array may also need a new place
// there.
constexpr std::int32_t kVDFA = 5, kVIFA = 6, kVIFM = 17, kVDFM = 18, kESUBT = 37, kVOM = 43, kFMSHR = 74,
                       kDVFA = 87, kVDFMX = 109, kVIFMX = 110;

constexpr S cs(std::string_view tag, std::int32_t ig, std::string_view name)
{
    return driver::condensation(S{tag, ig, 0, name});
}

// How a member forms its change between stages, DIFF = -(d1) - (d2):
//   agents:  d1 = VIFMX[P] - VIFA,     d2 = VDFMX[P] - VDFA     (P = m40(1));
//   flows:   d1 = VIFM - VIFMX[P],     d2 = VDFM - VDFMX[P]     (P = m42(1));
//   stages:  d1 = VIFMX[P] - VIFMX[Q], d2 = VDFMX[P] - VDFMX[Q].
enum class Change { agents, flows, stages };

// A member's index set and the subset that maps it into set 8 (0: set 12
// through subsets 12 and 4), its stages and its added array.
struct Member {
    // A braced Member is filled in this order: change, set, map, p, q, added. The five numbers
    // share one type, so two swapped entries still compile and simply select other sets, stages or
    // arrays.
    Change change = Change::stages;
    std::int32_t set = 0, map = 0, p = 0, q = 0, added = 0;
};

// The shape fixes which operands enter the sum, its sign, and whether j or k runs over the
// member's set. It also decides whether an added array is needed: C, D and E read one, A and B do
// not.
enum class Shape { A, B, C, D, E };

struct StageViews {
    // The last index of the two four-dimensional views is the stage position. The
    // three-dimensional values have no stage and take only a, b and c.
    View<3> VDFA = view<3>(kVDFA), VIFA = view<3>(kVIFA), VIFM = view<3>(kVIFM), VDFM = view<3>(kVDFM);
    View<3> DVFA = view<3>(kDVFA), FMSHR = view<3>(kFMSHR);
    View<4> VDFMX = view<4>(kVDFMX), VIFMX = view<4>(kVIFMX);
    View<1> ESUBT = view<1>(kESUBT);
    View<2> VOM = view<2>(kVOM);

    // The result is the change in imported plus domestic value, with the sign turned. With VIFMX 5
    // at P and 3 at Q, and VDFMX 7 at P and 6 at Q, it is -(2) - (1) = -3, that is Q less P. q is
    // read only for stages, so the other two kinds may pass any value. The two differences are
    // formed separately in single precision, and regrouping them can change the last digits.
    float diff(Change c, std::int32_t a, std::int32_t b, std::int32_t cc, std::int32_t p, std::int32_t q) const
    {
        switch (c) {
        case Change::agents: return -(VIFMX(a, b, cc, p) - VIFA(a, b, cc)) - (VDFMX(a, b, cc, p) - VDFA(a, b, cc));
        case Change::flows: return -(VIFM(a, b, cc) - VIFMX(a, b, cc, p)) - (VDFM(a, b, cc) - VDFMX(a, b, cc, p));
        case Change::stages: break;
        }
        return -(VIFMX(a, b, cc, p) - VIFMX(a, b, cc, q)) - (VDFMX(a, b, cc, p) - VDFMX(a, b, cc, q));
    }
};

// The arrays a member is passed: its operands in increasing number, the
// result last.
std::vector<std::int32_t> memberArrays(Shape shape, const Member& m, std::int32_t x)
{
    // For shape D with flows(236) and result 299 the list becomes 17, 18, 37, 74, 87, 109, 110,
    // 236, 299. Stages members add nothing at the front, because both of their values come from
    // VDFMX and VIFMX. An operand newly used in stageShape has to be added here too, or it goes
    // unchecked by arraysFit.
    std::vector<std::int32_t> a;
    if (m.change == Change::agents) a = {kVDFA, kVIFA};
    if (m.change == Change::flows) a = {kVIFM, kVDFM};
    if (shape == Shape::A || shape == Shape::D || shape == Shape::E) a.push_back(kESUBT);
    if (shape == Shape::C) a.push_back(kVOM);
    if (shape == Shape::D || shape == Shape::E) a.push_back(kFMSHR);
    a.insert(a.end(), {kDVFA, kVDFMX, kVIFMX});
    if (m.added != 0) a.push_back(m.added);
    a.push_back(x);
    return a;
}

// This overload takes a list built at run time, where the routines further down pass braced lists.
// It hands the arrays on one by one in list order and stops at the first that fails, leaving err
// as that call set it.
bool arraysFit(const S& s, const std::vector<std::int32_t>& arrays, ErrMsg& err)
{
    // The kit:: qualifier matters: {c} also converts to a vector, so an unqualified call could
    // pick this very function and recurse without end.
    for (std::int32_t c : arrays)
        if (!kit::arraysFit(s, {c}, err)) return false;
    return true;
}

// One member of shapes A to E, i over set 2 outermost:
//   A  R[j,i] = SUM(k in 21: DIFF*D_VFA*ESUBT[b])
//   B  R[j,i] = -SUM(k in 21: DIFF*D_VFA)
//   C  R[j,i] = SUM(k in 21: DIFF*D_VFA) + S[i]*VOM[m10(b),c]
//   D  R[j,i] = -SUM(k in K: ((DIFF*D_VFA)*ESUBT[b])*(1 - FMSHR)) + T[j,i]
//   E  as D with FMSHR as the last factor
// with a = m21(k), b = the member's mapping of j (A to C); a = m21(j), b
// = the mapping of k (D, E); c = m1(i).
// Shape C is the qo entry of the second power family's rows: the share S
// (SHR_INTACT, SHR_INTGCTg) times VOM is the part of qo that the share's
// denominator moves, as the share's exact linearisation gives it (see the
// family's pm kernel).  The model writes (S[i]*100)*VOM, a hundred times
// that; with it the family's share changes after a real shock were off by
// up to 11 times the shares themselves.
void stageShape(const S& s, int u, char d, ErrMsg& e, Shape shape, std::int32_t x, Member m)
{
    // Everything up to the mode test is derived from the member alone. The same Member therefore
    // drives the checked arrays, the stage positions and the loop bounds, and these cannot drift
    // apart between routines.
    const std::vector<std::int32_t> arrays = memberArrays(shape, m, x);
    // Agents and flows members carry p = 0, and their single stage is fixed here: subset 40 for
    // agents and 42 for flows. Only stages members use their own p.
    const std::int32_t first = m.change == Change::agents ? 40 : m.change == Change::flows ? 42 : m.p;
    // This pair is built for each member, but it is chosen only for stages. For agents and flows
    // m.q is 0, which names no stage, so those must go through the single entry list below.
    const std::initializer_list<Fixed> both{{first, 4, {kVDFMX, kVIFMX}}, {m.q, 4, {kVDFMX, kVIFMX}}};
    const std::initializer_list<Fixed> one{{first, 4, {kVDFMX, kVIFMX}}};
    Positions at{};
    // The arrays are checked before the positions, and a failure in either returns before
    // runFormula is called, so no element is written. Mode 'n' skips both checks, and then at
    // keeps the values it was initialised with.
    if (d != 'n' && (!arraysFit(s, arrays, e) || !fixedPositions(s, m.change == Change::stages ? both : one, at, e)))
        return;
    // Shapes D and E exchange the roles of the two sets: the rows run over set 21 and the sum over
    // the member's set. In shapes A to C the rows run over the member's set and the sum over set
    // 21.
    const bool outer = shape == Shape::D || shape == Shape::E;
    // With map 0 the set is always 12, whatever the member's set field holds. The field has an
    // effect only together with a nonzero map.
    const std::int32_t mapped = m.map != 0 ? m.set : 12;
    // This turns a position in the member's set into the index b. The traded group needs two
    // steps: if subset 12 sends 3 to 5 and subset 4 sends 5 to 7, then through(3) is 7. The inner
    // map must be applied first, as its result is a position in the set that subset 4 starts from.
    auto through = [&](std::int32_t j) { return m.map != 0 ? mp(m.map, j) : mp(4, mp(12, j)); };
    // The lambda captures by reference, so it sees the positions that fixedPositions stored in at
    // above.
    driver::runFormula(s, u, d, [&](Divisions&) {
        const StageViews v;
        const auto R = view<2>(x);
        // Without an added array the view falls back to the result x, only so that there is an
        // array to name; shapes A and B never read it. Shape C reads its added array further down
        // through a one-dimensional view instead.
        const auto added = view<2>(m.added != 0 ? m.added : x);
        // When the summed set is empty the inner loop does not run, and the element is then just
        // its added part, or +0 for shapes A and B.
        const std::int64_t rows = outer ? n(21) : n(mapped);
        const std::int64_t terms = outer ? n(mapped) : n(21);
        for (std::int32_t i = 1; i <= n(2); ++i) {
            // c depends only on i, so it is looked up once per outer step and serves all rows and
            // terms below.
            const std::int32_t c = mp(1, i);
            for (std::int32_t j = 1; j <= rows; ++j) {
                float sum = 0.0f;
                for (std::int32_t k = 1; k <= terms; ++k) {
                    const std::int32_t a = outer ? mp(21, j) : mp(21, k);
                    const std::int32_t b = outer ? through(k) : through(j);
                    // The product DIFF*D_VFA is common to all five shapes and is rounded to float
                    // before the shape's own factors are applied. at[1] is passed for every
                    // member, but diff ignores it unless the change is stages.
                    float t = v.diff(m.change, a, b, c, at[0], at[1]) * v.DVFA(a, b, c);
                    switch (shape) {
                    case Shape::A: sum = sum + t * v.ESUBT(b); break;
                    case Shape::B: sum = sum - t; break;
                    case Shape::C: sum = sum + t; break;
                    // D and E split one amount by FMSHR. If t*ESUBT is 10 and FMSHR is 0.25, D
                    // subtracts 7.5 and E subtracts 2.5, so apart from rounding and their added
                    // arrays the two results sum to the undivided total.
                    case Shape::D: sum = sum - (t * v.ESUBT(b)) * (1.0f - v.FMSHR(a, b, c)); break;
                    case Shape::E: sum = sum - (t * v.ESUBT(b)) * v.FMSHR(a, b, c); break;
                    }
                }
                // The extra term of shape C belongs to the element and not to the sum, so it is
                // added once after the loop over k. With a sum of 5, S[i] = 0.1 and VOM = 50 the
                // element is 5 + 5 = 10.
                if (shape == Shape::C) {
                    const std::int32_t b = through(j);
                    R(j, i) = sum + view<1>(m.added)(i) * v.VOM(mp(10, b), c);
                } else if (outer) {
                    // The added array has the same [j,i] layout as the result and is added last,
                    // after the whole negative sum, which keeps the rounding order of the formula.
                    R(j, i) = sum + added(j, i);
                } else {
                    R(j, i) = sum;
                }
            }
        }
    }, e);
}

// The five wrappers only fix the shape. Members passed to shapeC, shapeD and shapeE must have a
// nonzero added array: with 0, D and E would add the old contents of their own result, and C would
// open array 0. Members for A and B leave it 0.
void shapeA(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Member m) { stageShape(s, u, d, e, Shape::A, x, m); }
void shapeB(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Member m) { stageShape(s, u, d, e, Shape::B, x, m); }
void shapeC(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Member m) { stageShape(s, u, d, e, Shape::C, x, m); }
void shapeD(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Member m) { stageShape(s, u, d, e, Shape::D, x, m); }
void shapeE(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Member m) { stageShape(s, u, d, e, Shape::E, x, m); }

// No stages are given because stageShape supplies subset 40 for agents. The map of 0 selects the
// route through subsets 12 and 4.
constexpr Member kAgents{Change::agents, 12, 0, 0, 0, 0};
// The argument is the added array that shapes C, D and E need; the default 0 suits A and B. The
// stage, subset 42, is again supplied by stageShape.
constexpr Member flows(std::int32_t added = 0) { return {Change::flows, 12, 0, 0, 0, added}; }

}  // namespace

// The traded group: the first two against the agents' values, the next
// five against the flows.
void s00278(int u, char d, ErrMsg& e) { shapeA(cs("S00278", 1172, "C00296"), u, d, e, 296, kAgents); }
// Worked numbers for routine 279: the statement is 2*279 + 616 = 1174 and the result is array 279
// + 18 = 297. Tag, statement, name and result number are typed separately in each routine, so they
// have to be changed together.
void s00279(int u, char d, ErrMsg& e) { shapeB(cs("S00279", 1174, "C00297"), u, d, e, 297, kAgents); }
// The flows change is the value at stage 42 less the flow. It is the first link of a chain that
// the sector groups continue from stage 42 onwards and that the agents change closes from stage
// 40.
void s00280(int u, char d, ErrMsg& e) { shapeC(cs("S00280", 1176, "C00298"), u, d, e, 298, flows(133)); }
void s00281(int u, char d, ErrMsg& e) { shapeD(cs("S00281", 1178, "C00299"), u, d, e, 299, flows(236)); }
void s00282(int u, char d, ErrMsg& e) { shapeE(cs("S00282", 1180, "C00300"), u, d, e, 300, flows(237)); }
void s00283(int u, char d, ErrMsg& e) { shapeA(cs("S00283", 1182, "C00301"), u, d, e, 301, flows()); }
void s00284(int u, char d, ErrMsg& e) { shapeB(cs("S00284", 1184, "C00302"), u, d, e, 302, flows()); }

// The twelve sector groups, blocks of shapes C, D, E, A, B: {change, set,
// mapping subset, P, Q, added array}.
void s00285(int u, char d, ErrMsg& e) { shapeC(cs("S00285", 1186, "C00303"), u, d, e, 303, {Change::stages, 35, 43, 42, 45, 134}); }
// The five routines of a group share set, map, P and Q, and differ only in shape and added array.
// D and E take neighbouring added arrays, here 238 and 239, while A and B take none.
void s00286(int u, char d, ErrMsg& e) { shapeD(cs("S00286", 1188, "C00304"), u, d, e, 304, {Change::stages, 35, 43, 42, 45, 238}); }
void s00287(int u, char d, ErrMsg& e) { shapeE(cs("S00287", 1190, "C00305"), u, d, e, 305, {Change::stages, 35, 43, 42, 45, 239}); }
void s00288(int u, char d, ErrMsg& e) { shapeA(cs("S00288", 1192, "C00306"), u, d, e, 306, {Change::stages, 35, 43, 42, 45, 0}); }
void s00289(int u, char d, ErrMsg& e) { shapeB(cs("S00289", 1194, "C00307"), u, d, e, 307, {Change::stages, 35, 43, 42, 45, 0}); }
// Each further group raises the set by 1, the map and P by 3, the C array by 1 and the D and E
// arrays by 2. Its P is the Q of the group before, here 45, so the changes join without a gap or
// an overlap.
void s00290(int u, char d, ErrMsg& e) { shapeC(cs("S00290", 1196, "C00308"), u, d, e, 308, {Change::stages, 36, 46, 45, 48, 135}); }
void s00291(int u, char d, ErrMsg& e) { shapeD(cs("S00291", 1198, "C00309"), u, d, e, 309, {Change::stages, 36, 46, 45, 48, 240}); }
void s00292(int u, char d, ErrMsg& e) { shapeE(cs("S00292", 1200, "C00310"), u, d, e, 310, {Change::stages, 36, 46, 45, 48, 241}); }
void s00293(int u, char d, ErrMsg& e) { shapeA(cs("S00293", 1202, "C00311"), u, d, e, 311, {Change::stages, 36, 46, 45, 48, 0}); }
void s00294(int u, char d, ErrMsg& e) { shapeB(cs("S00294", 1204, "C00312"), u, d, e, 312, {Change::stages, 36, 46, 45, 48, 0}); }
void s00295(int u, char d, ErrMsg& e) { shapeC(cs("S00295", 1206, "C00313"), u, d, e, 313, {Change::stages, 37, 49, 48, 51, 136}); }
void s00296(int u, char d, ErrMsg& e) { shapeD(cs("S00296", 1208, "C00314"), u, d, e, 314, {Change::stages, 37, 49, 48, 51, 242}); }
void s00297(int u, char d, ErrMsg& e) { shapeE(cs("S00297", 1210, "C00315"), u, d, e, 315, {Change::stages, 37, 49, 48, 51, 243}); }
void s00298(int u, char d, ErrMsg& e) { shapeA(cs("S00298", 1212, "C00316"), u, d, e, 316, {Change::stages, 37, 49, 48, 51, 0}); }
void s00299(int u, char d, ErrMsg& e) { shapeB(cs("S00299", 1214, "C00317"), u, d, e, 317, {Change::stages, 37, 49, 48, 51, 0}); }
void s00300(int u, char d, ErrMsg& e) { shapeC(cs("S00300", 1216, "C00318"), u, d, e, 318, {Change::stages, 38, 52, 51, 54, 137}); }
void s00301(int u, char d, ErrMsg& e) { shapeD(cs("S00301", 1218, "C00319"), u, d, e, 319, {Change::stages, 38, 52, 51, 54, 244}); }
void s00302(int u, char d, ErrMsg& e) { shapeE(cs("S00302", 1220, "C00320"), u, d, e, 320, {Change::stages, 38, 52, 51, 54, 245}); }
void s00303(int u, char d, ErrMsg& e) { shapeA(cs("S00303", 1222, "C00321"), u, d, e, 321, {Change::stages, 38, 52, 51, 54, 0}); }
void s00304(int u, char d, ErrMsg& e) { shapeB(cs("S00304", 1224, "C00322"), u, d, e, 322, {Change::stages, 38, 52, 51, 54, 0}); }
void s00305(int u, char d, ErrMsg& e) { shapeC(cs("S00305", 1226, "C00323"), u, d, e, 323, {Change::stages, 39, 55, 54, 57, 138}); }
void s00306(int u, char d, ErrMsg& e) { shapeD(cs("S00306", 1228, "C00324"), u, d, e, 324, {Change::stages, 39, 55, 54, 57, 246}); }
void s00307(int u, char d, ErrMsg& e) { shapeE(cs("S00307", 1230, "C00325"), u, d, e, 325, {Change::stages, 39, 55, 54, 57, 247}); }
void s00308(int u, char d, ErrMsg& e) { shapeA(cs("S00308", 1232, "C00326"), u, d, e, 326, {Change::stages, 39, 55, 54, 57, 0}); }
void s00309(int u, char d, ErrMsg& e) { shapeB(cs("S00309", 1234, "C00327"), u, d, e, 327, {Change::stages, 39, 55, 54, 57, 0}); }
void s00310(int u, char d, ErrMsg& e) { shapeC(cs("S00310", 1236, "C00328"), u, d, e, 328, {Change::stages, 40, 58, 57, 60, 139}); }
void s00311(int u, char d, ErrMsg& e) { shapeD(cs("S00311", 1238, "C00329"), u, d, e, 329, {Change::stages, 40, 58, 57, 60, 248}); }
void s00312(int u, char d, ErrMsg& e) { shapeE(cs("S00312", 1240, "C00330"), u, d, e, 330, {Change::stages, 40, 58, 57, 60, 249}); }
void s00313(int u, char d, ErrMsg& e) { shapeA(cs("S00313", 1242, "C00331"), u, d, e, 331, {Change::stages, 40, 58, 57, 60, 0}); }
void s00314(int u, char d, ErrMsg& e) { shapeB(cs("S00314", 1244, "C00332"), u, d, e, 332, {Change::stages, 40, 58, 57, 60, 0}); }
void s00315(int u, char d, ErrMsg& e) { shapeC(cs("S00315", 1246, "C00333"), u, d, e, 333, {Change::stages, 41, 61, 60, 63, 140}); }
void s00316(int u, char d, ErrMsg& e) { shapeD(cs("S00316", 1248, "C00334"), u, d, e, 334, {Change::stages, 41, 61, 60, 63, 250}); }
void s00317(int u, char d, ErrMsg& e) { shapeE(cs("S00317", 1250, "C00335"), u, d, e, 335, {Change::stages, 41, 61, 60, 63, 251}); }
void s00318(int u, char d, ErrMsg& e) { shapeA(cs("S00318", 1252, "C00336"), u, d, e, 336, {Change::stages, 41, 61, 60, 63, 0}); }
void s00319(int u, char d, ErrMsg& e) { shapeB(cs("S00319", 1254, "C00337"), u, d, e, 337, {Change::stages, 41, 61, 60, 63, 0}); }
void s00320(int u, char d, ErrMsg& e) { shapeC(cs("S00320", 1256, "C00338"), u, d, e, 338, {Change::stages, 42, 64, 63, 66, 141}); }
void s00321(int u, char d, ErrMsg& e) { shapeD(cs("S00321", 1258, "C00339"), u, d, e, 339, {Change::stages, 42, 64, 63, 66, 252}); }
void s00322(int u, char d, ErrMsg& e) { shapeE(cs("S00322", 1260, "C00340"), u, d, e, 340, {Change::stages, 42, 64, 63, 66, 253}); }
void s00323(int u, char d, ErrMsg& e) { shapeA(cs("S00323", 1262, "C00341"), u, d, e, 341, {Change::stages, 42, 64, 63, 66, 0}); }
void s00324(int u, char d, ErrMsg& e) { shapeB(cs("S00324", 1264, "C00342"), u, d, e, 342, {Change::stages, 42, 64, 63, 66, 0}); }
void s00325(int u, char d, ErrMsg& e) { shapeC(cs("S00325", 1266, "C00343"), u, d, e, 343, {Change::stages, 43, 67, 66, 69, 142}); }
void s00326(int u, char d, ErrMsg& e) { shapeD(cs("S00326", 1268, "C00344"), u, d, e, 344, {Change::stages, 43, 67, 66, 69, 254}); }
void s00327(int u, char d, ErrMsg& e) { shapeE(cs("S00327", 1270, "C00345"), u, d, e, 345, {Change::stages, 43, 67, 66, 69, 255}); }
void s00328(int u, char d, ErrMsg& e) { shapeA(cs("S00328", 1272, "C00346"), u, d, e, 346, {Change::stages, 43, 67, 66, 69, 0}); }
void s00329(int u, char d, ErrMsg& e) { shapeB(cs("S00329", 1274, "C00347"), u, d, e, 347, {Change::stages, 43, 67, 66, 69, 0}); }
void s00330(int u, char d, ErrMsg& e) { shapeC(cs("S00330", 1276, "C00348"), u, d, e, 348, {Change::stages, 44, 70, 69, 72, 143}); }
void s00331(int u, char d, ErrMsg& e) { shapeD(cs("S00331", 1278, "C00349"), u, d, e, 349, {Change::stages, 44, 70, 69, 72, 256}); }
void s00332(int u, char d, ErrMsg& e) { shapeE(cs("S00332", 1280, "C00350"), u, d, e, 350, {Change::stages, 44, 70, 69, 72, 257}); }
void s00333(int u, char d, ErrMsg& e) { shapeA(cs("S00333", 1282, "C00351"), u, d, e, 351, {Change::stages, 44, 70, 69, 72, 0}); }
void s00334(int u, char d, ErrMsg& e) { shapeB(cs("S00334", 1284, "C00352"), u, d, e, 352, {Change::stages, 44, 70, 69, 72, 0}); }
void s00335(int u, char d, ErrMsg& e) { shapeC(cs("S00335", 1286, "C00353"), u, d, e, 353, {Change::stages, 45, 73, 72, 75, 144}); }
void s00336(int u, char d, ErrMsg& e) { shapeD(cs("S00336", 1288, "C00354"), u, d, e, 354, {Change::stages, 45, 73, 72, 75, 258}); }
void s00337(int u, char d, ErrMsg& e) { shapeE(cs("S00337", 1290, "C00355"), u, d, e, 355, {Change::stages, 45, 73, 72, 75, 259}); }
void s00338(int u, char d, ErrMsg& e) { shapeA(cs("S00338", 1292, "C00356"), u, d, e, 356, {Change::stages, 45, 73, 72, 75, 0}); }
void s00339(int u, char d, ErrMsg& e) { shapeB(cs("S00339", 1294, "C00357"), u, d, e, 357, {Change::stages, 45, 73, 72, 75, 0}); }
// The last group breaks the step of three: its Q is 40, the stage that the agents members start
// from. For fixed a, b and c the flows change, the twelve stage changes and the agents change
// therefore telescope to VDFA + VIFA - VDFM - VIFM, apart from rounding. Altering one P or Q
// without its neighbour breaks this.
void s00340(int u, char d, ErrMsg& e) { shapeC(cs("S00340", 1296, "C00358"), u, d, e, 358, {Change::stages, 46, 76, 75, 40, 145}); }
void s00341(int u, char d, ErrMsg& e) { shapeD(cs("S00341", 1298, "C00359"), u, d, e, 359, {Change::stages, 46, 76, 75, 40, 260}); }
void s00342(int u, char d, ErrMsg& e) { shapeE(cs("S00342", 1300, "C00360"), u, d, e, 360, {Change::stages, 46, 76, 75, 40, 261}); }
void s00343(int u, char d, ErrMsg& e) { shapeA(cs("S00343", 1302, "C00361"), u, d, e, 361, {Change::stages, 46, 76, 75, 40, 0}); }
void s00344(int u, char d, ErrMsg& e) { shapeB(cs("S00344", 1304, "C00362"), u, d, e, 362, {Change::stages, 46, 76, 75, 40, 0}); }

// ---- Government and private demand ---------------------------------------

namespace {

// The array numbers of the demand formulas. The agents' values (7 to 10) and the market values (19
// to 22) list domestic and imported in opposite order, so the pairs are 7 with 20, 8 with 19, 9
// with 22 and 10 with 21.
constexpr std::int32_t kVDPA = 7, kVIPA = 8, kVDGA = 9, kVIGA = 10, kVIPM = 19, kVDPM = 20, kVIGM = 21, kVDGM = 22,
                       kESUBD = 31, kVPA = 44, kVGA = 46, kGOVEXP = 47, kGMSHR = 73, kEY = 84, kEP = 85;

// R[r] = SUM(i in set 3: term(i, r)) (running: -SUM, each term subtracted
// from +0), then + prev[r] when `prev` is nonzero.
template <class Term>
void regionTotal(const S& s, int u, char d, ErrMsg& e, std::initializer_list<std::int32_t> arrays, std::int32_t x,
                 bool running, std::int32_t prev, Term term)
{
    // The arrays list comes from the caller and must name each array the term reads, the array
    // prev if there is one, and the result.
    routine(s, u, d, e, arrays, [&](Divisions&) {
        const auto R = view<1>(x);
        // With prev 0 the view falls back to x and is never read; prev 0 means no earlier total,
        // not array 0.
        const auto P = view<1>(prev != 0 ? prev : x);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            float sum = 0.0f;
            // With terms 3 and 4 the running form gives 0 - 3 - 4 = -7, and a prev of 10 then
            // makes the element 3. The earlier total is added after the loop and does not seed it,
            // which would round differently.
            for (std::int32_t i = 1; i <= n(3); ++i) sum = running ? sum - term(i, r) : sum + term(i, r);
            R(r) = prev != 0 ? sum + P(r) : sum;
        }
    });
}

// R[i,r] = -SUM(k in set 3: term(k, i, r)) followed by tail(i, r, sum).
template <class Term, class Tail>
void crossTotal(const S& s, int u, char d, ErrMsg& e, std::initializer_list<std::int32_t> arrays, std::int32_t x,
                Term term, Tail tail)
{
    // The summed index k is the first argument of term and the row i the second. Swapping them in
    // a caller still compiles, as both run over set 3, but it transposes the coefficient.
    routine(s, u, d, e, arrays, [&](Divisions&) {
        const auto R = view<2>(x);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float sum = 0.0f;
                for (std::int32_t k = 1; k <= n(3); ++k) sum = sum - term(k, i, r);
                // The tail receives the sum and returns the finished element, so each caller
                // decides in which order its extra terms are added or subtracted.
                R(i, r) = tail(i, r, sum);
            }
    });
}

// R[i,r] = SUM(XX01 in set 3: quotient(XX01) [x factor(i,r)]) + tail(i, r),
// each quotient X / c00047[r] with no zero divisor allowed: a zero gives 1
// and the first is recorded with i, r and XX01.
template <class Dividend, class Factor, class Tail>
void perGovernment(const S& s, int u, char d, ErrMsg& e, std::initializer_list<std::int32_t> arrays,
                   std::int32_t x, Dividend dividend, Factor factor, Tail tail)
{
    // The divisor depends only on r, yet the division is made for each k and i. One region with a
    // zero GOVEXP therefore touches all the elements of that region, and no others.
    routine(s, u, d, e, arrays, [&](Divisions& div) {
        const auto R = view<2>(x);
        const auto GOVEXP = view<1>(kGOVEXP);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float sum = 0.0f;
                for (std::int32_t k = 1; k <= n(3); ++k) {
                    // The dividend is complete before the division, and the factor is applied to
                    // the quotient afterwards. Folding the factor into the dividend would change
                    // the rounding, and also what a zero divisor contributes.
                    const float q =
                        div.noZeroDivisor(dividend(k, i, r), GOVEXP(r), {{"i", 3, i}, {"r", 1, r}, {"XX01", 3, k}});
                    sum = sum + factor(q, i, r);
                }
                // Here the tail is a separate addend and does not see the sum, unlike the tail of
                // crossTotal.
                R(i, r) = sum + tail(i, r);
            }
    });
}

}  // namespace

// Each element is VGA[i] times the region's total VGA over GOVEXP. With VGA of 30 and 70 and
// GOVEXP of 100, the first good gets 900/100 + 2100/100 = 30.
void s00345(int u, char d, ErrMsg& e)
{
    const auto VGA = view<2>(kVGA);
    perGovernment(
        cs("S00345", 1306, "C00363"), u, d, e, {kVGA, kGOVEXP, 363}, 363,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return VGA(i, r) * VGA(k, r); },
        [](float q, std::int32_t, std::int32_t) { return q; },
        // The neutral term is evaluated: an infinite VGA makes the element NaN.
        [&](std::int32_t i, std::int32_t r) { return 0.0f * VGA(i, r); });
}

// The plain total over set 3, added up without the running sign and with no earlier array: 30 and
// 70 give 100.
void s00346(int u, char d, ErrMsg& e)
{
    const auto VGA = view<2>(kVGA);
    regionTotal(cs("S00346", 1308, "C00364"), u, d, e, {kVGA, 364}, 364, false, 0,
                [&](std::int32_t i, std::int32_t r) { return VGA(i, r); });
}

void s00347(int u, char d, ErrMsg& e)
{
    // The same quotients as in s00345 with the dividend negated, so 30 and 70 over 100 give -30
    // for the first good. The tail VGA - VGA is 0 for finite values but NaN for an infinite one,
    // so replacing it by a constant 0 would alter that case.
    const auto VGA = view<2>(kVGA);
    perGovernment(
        cs("S00347", 1310, "C00365"), u, d, e, {kVGA, kGOVEXP, 365}, 365,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return -(VGA(i, r) * VGA(k, r)); },
        [](float q, std::int32_t, std::int32_t) { return q; },
        [&](std::int32_t i, std::int32_t r) { return VGA(i, r) - VGA(i, r); });
}

// The negative of the total in s00346, reached by subtracting each term: 30 and 70 give -100.
void s00348(int u, char d, ErrMsg& e)
{
    const auto VGA = view<2>(kVGA);
    regionTotal(cs("S00348", 1312, "C00366"), u, d, e, {kVGA, 366}, 366, true, 0,
                [&](std::int32_t i, std::int32_t r) { return VGA(i, r); });
}

namespace {

// The government's demand of good k, domestic (c00009 less c00022) or
// imported (c00010 less c00021) share of the total.
struct GovernmentTerms {
    // A and M have no initialiser and stand first, so that a braced pair of views fills just these
    // two and the rest open their own arrays. The agents' view must come first and the market view
    // second; reversed, each gap changes sign.
    View<2> A, M, VGA = view<2>(kVGA), GMSHR = view<2>(kGMSHR);
    View<1> ESUBD = view<1>(kESUBD);
    float gap(std::int32_t k, std::int32_t r) const { return A(k, r) - M(k, r); }
    // The gap belongs to the summed good k and VGA to the row i. Only the own terms in the tails
    // use the gap of good i itself.
    float dividend(std::int32_t k, std::int32_t i, std::int32_t r) const { return -(gap(k, r) * VGA(i, r)); }
};

}  // namespace

// Array 288 must already hold its values. For good 1 with gaps 2 and 3, VGA 30, GOVEXP 100, GMSHR
// 0.25 and ESUBD 2, the sum is (-0.6 - 0.9)*0.75 = -1.125 and the own term 0.75*(2*(1 - 2)) =
// -1.5, so -2.625 is added to C00288.
void s00349(int u, char d, ErrMsg& e)
{
    const GovernmentTerms g{view<2>(kVIGA), view<2>(kVIGM)};
    const auto P = view<2>(288);
    perGovernment(
        cs("S00349", 1314, "C00367"), u, d, e, {kVIGA, kVIGM, kESUBD, kVGA, kGOVEXP, kGMSHR, 288, 367}, 367,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return g.dividend(k, i, r); },
        [&](float q, std::int32_t i, std::int32_t r) { return q * (1.0f - g.GMSHR(i, r)); },
        [&](std::int32_t i, std::int32_t r) {
            return (1.0f - g.GMSHR(i, r)) * (g.gap(i, r) * (1.0f - g.ESUBD(i))) + P(i, r);
        });
}

void s00350(int u, char d, ErrMsg& e)
{
    const GovernmentTerms g{view<2>(kVIGA), view<2>(kVIGM)};
    const auto P = view<2>(289);
    perGovernment(
        cs("S00350", 1316, "C00368"), u, d, e, {kVIGA, kVIGM, kESUBD, kVGA, kGOVEXP, kGMSHR, 289, 368}, 368,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return g.dividend(k, i, r); },
        [&](float q, std::int32_t i, std::int32_t r) { return q * g.GMSHR(i, r); },
        [&](std::int32_t i, std::int32_t r) {
            return (g.ESUBD(i) + (1.0f - g.ESUBD(i)) * g.GMSHR(i, r)) * g.gap(i, r) + P(i, r);
        });
}

// Imported gaps of 2 and 3 give -5. s00354 continues from this result, so this one has to be
// computed first.
void s00351(int u, char d, ErrMsg& e)
{
    const auto VIGA = view<2>(kVIGA);
    const auto VIGM = view<2>(kVIGM);
    regionTotal(cs("S00351", 1318, "C00369"), u, d, e, {kVIGA, kVIGM, 369}, 369, true, 0,
                [&](std::int32_t i, std::int32_t r) { return VIGA(i, r) - VIGM(i, r); });
}

// The domestic part is put on top of the imported one: array 367 is the result of s00349, which
// must have run before.
void s00352(int u, char d, ErrMsg& e)
{
    const GovernmentTerms g{view<2>(kVDGA), view<2>(kVDGM)};
    const auto P = view<2>(367);
    perGovernment(
        cs("S00352", 1320, "C00370"), u, d, e, {kVDGA, kVDGM, kESUBD, kVGA, kGOVEXP, kGMSHR, 367, 370}, 370,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return g.dividend(k, i, r); },
        [&](float q, std::int32_t i, std::int32_t r) { return q * (1.0f - g.GMSHR(i, r)); },
        [&](std::int32_t i, std::int32_t r) {
            // Compared with the imported pair, the term with ESUBD standing alone moves to this
            // routine, the one weighted by 1 - GMSHR. With ESUBD 2 and GMSHR 0.25 the weight is 2
            // - 0.75 = 1.25; the weight in s00353 is -0.25, and the two again add up to 1.
            return (g.ESUBD(i) + (1.0f - g.GMSHR(i, r)) * (1.0f - g.ESUBD(i))) * g.gap(i, r) + P(i, r);
        });
}

// Continues from array 368, so s00350 has to come first. The quotients keep the factor GMSHR, and
// the own term has no free-standing ESUBD here.
void s00353(int u, char d, ErrMsg& e)
{
    const GovernmentTerms g{view<2>(kVDGA), view<2>(kVDGM)};
    const auto P = view<2>(368);
    perGovernment(
        cs("S00353", 1322, "C00371"), u, d, e, {kVDGA, kVDGM, kESUBD, kVGA, kGOVEXP, kGMSHR, 368, 371}, 371,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return g.dividend(k, i, r); },
        [&](float q, std::int32_t i, std::int32_t r) { return q * g.GMSHR(i, r); },
        [&](std::int32_t i, std::int32_t r) {
            return ((1.0f - g.ESUBD(i)) * g.gap(i, r)) * g.GMSHR(i, r) + P(i, r);
        });
}

// Adds the domestic total to the imported one of s00351. Domestic gaps of 1 and 1 on top of -5
// give -7.
void s00354(int u, char d, ErrMsg& e)
{
    const auto VDGA = view<2>(kVDGA);
    const auto VDGM = view<2>(kVDGM);
    regionTotal(cs("S00354", 1324, "C00372"), u, d, e, {kVDGA, kVDGM, 369, 372}, 372, true, 369,
                [&](std::int32_t i, std::int32_t r) { return VDGA(i, r) - VDGM(i, r); });
}

void s00355(int u, char d, ErrMsg& e)
{
    const auto VPA = view<2>(kVPA);
    const auto EY = view<2>(kEY);
    regionTotal(cs("S00355", 1326, "C00373"), u, d, e, {kVPA, kEY, 373}, 373, true, 0,
                [&](std::int32_t i, std::int32_t r) { return (1.0f - EY(i, r)) * VPA(i, r); });
}

// EP is summed over its first index, weighted by the VPA of that same good k. With VPA 40 and 60
// and EP of -0.5 and 0.25 in the column of good 1, the sum is 20 - 15 = 5 and the element 5 - 40 =
// -35.
void s00356(int u, char d, ErrMsg& e)
{
    const auto VPA = view<2>(kVPA);
    const auto EP = view<3>(kEP);
    crossTotal(
        cs("S00356", 1328, "C00374"), u, d, e, {kVPA, kEP, 374}, 374,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return VPA(k, r) * EP(k, i, r); },
        [&](std::int32_t i, std::int32_t r, float sum) { return sum - VPA(i, r); });
}

void s00357(int u, char d, ErrMsg& e)
{
    const auto VPA = view<2>(kVPA);
    const auto EY = view<2>(kEY);
    regionTotal(cs("S00357", 1330, "C00375"), u, d, e, {kVPA, kEY, 375}, 375, true, 0,
                [&](std::int32_t i, std::int32_t r) { return VPA(i, r) * EY(i, r); });
}

namespace {

// Private demand of good i at agent less market prices, domestic (c00007
// less c00020) or imported (c00008 less c00019).
struct PrivateTerms {
    // As in GovernmentTerms, the braced pair fills A and then M, agents' values first. Each
    // routine lists for checking only the arrays its formula reads, so one that starts using
    // another member must extend its list.
    View<2> A, M, EY = view<2>(kEY);
    View<3> EP = view<3>(kEP);
    View<1> ESUBD = view<1>(kESUBD);
    float gap(std::int32_t i, std::int32_t r) const { return A(i, r) - M(i, r); }
};

}  // namespace

// The domestic parts come first for private demand, the reverse of the government routines. The
// results of s00358 to s00360 are the starting values of s00361 to s00363, in the same order.
void s00358(int u, char d, ErrMsg& e)
{
    const PrivateTerms p{view<2>(kVDPA), view<2>(kVDPM)};
    regionTotal(cs("S00358", 1332, "C00376"), u, d, e, {kVDPA, kVDPM, kEY, 376}, 376, true, 0,
                [&](std::int32_t i, std::int32_t r) { return p.gap(i, r) * (1.0f - p.EY(i, r)); });
}

// The sum over k uses the gap of good k, while the own term uses the gap of good i times ESUBD and
// is subtracted after the sum.
void s00359(int u, char d, ErrMsg& e)
{
    const PrivateTerms p{view<2>(kVDPA), view<2>(kVDPM)};
    crossTotal(
        cs("S00359", 1334, "C00377"), u, d, e, {kVDPA, kVDPM, kESUBD, kEP, 377}, 377,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return p.gap(k, r) * p.EP(k, i, r); },
        [&](std::int32_t i, std::int32_t r, float sum) { return sum - p.gap(i, r) * p.ESUBD(i); });
}

void s00360(int u, char d, ErrMsg& e)
{
    const PrivateTerms p{view<2>(kVDPA), view<2>(kVDPM)};
    regionTotal(cs("S00360", 1336, "C00378"), u, d, e, {kVDPA, kVDPM, kEY, 378}, 378, true, 0,
                [&](std::int32_t i, std::int32_t r) { return p.gap(i, r) * p.EY(i, r); });
}

// Array 376 appears both in the checked list and as prev. The two are separate arguments and must
// name the same array, the result of s00358.
void s00361(int u, char d, ErrMsg& e)
{
    const PrivateTerms p{view<2>(kVIPA), view<2>(kVIPM)};
    regionTotal(cs("S00361", 1338, "C00379"), u, d, e, {kVIPA, kVIPM, kEY, 376, 379}, 379, true, 376,
                [&](std::int32_t i, std::int32_t r) { return p.gap(i, r) * (1.0f - p.EY(i, r)); });
}

void s00362(int u, char d, ErrMsg& e)
{
    const PrivateTerms p{view<2>(kVIPA), view<2>(kVIPM)};
    const auto C377 = view<2>(377);
    crossTotal(
        cs("S00362", 1340, "C00380"), u, d, e, {kVIPA, kVIPM, kESUBD, kEP, 377, 380}, 380,
        [&](std::int32_t k, std::int32_t i, std::int32_t r) { return p.gap(k, r) * p.EP(k, i, r); },
        [&](std::int32_t i, std::int32_t r, float sum) { return (sum + C377(i, r)) - p.gap(i, r) * p.ESUBD(i); });
}

// Adds the imported part weighted by EY to array 378, so s00360 must have run. Together with
// s00361 it covers the whole private gap, since the weights EY and 1 - EY add up to 1.
void s00363(int u, char d, ErrMsg& e)
{
    const PrivateTerms p{view<2>(kVIPA), view<2>(kVIPM)};
    regionTotal(cs("S00363", 1342, "C00381"), u, d, e, {kVIPA, kVIPM, kEY, 378, 381}, 381, true, 378,
                [&](std::int32_t i, std::int32_t r) { return p.gap(i, r) * p.EY(i, r); });
}

}  // namespace korvane
