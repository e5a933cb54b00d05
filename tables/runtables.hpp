// The model tables (module hsinc1, with the interpreter arrays of hsinc1b)
// and the run tables (module hsinc5: sets, subsets, files, statements,
// formulas, index names, writes and transfers; module hscomp: the
// complementarities).  One process-wide instance each, reached by the
// module's name and put back to its start values by
// services::resetRunContext().
//
// Every array is an FArray with its own allocated state: an allocator with
// action "d" counts the arrays of its group that were not allocated.  Each
// table keeps its limit (MMN<x>, entries allocated) beside its count
// (NUM<x>, entries in use); pools keep their allocated size in D<x>.  Text
// fields of one character are `char`, longer texts blank-padded strings of
// their declared width; logicals are 4-byte integers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"

namespace tables {

using services::ErrMsg;
using services::FArray;

inline constexpr int kFileVersions = 9;     // 1 file, 2 updated, 3..9 intermediate
inline constexpr int kFileNameLength = 512;
inline constexpr int kLogicalNameLength = 20;
inline constexpr int kMaxArguments = 7;     // arguments of one object
inline constexpr int kInterpreterDepth = 50;   // levels of the interpreter stacks
inline constexpr std::int32_t kUnsetSubset = -9653;   // SSIOS, SSMPST before a subset is worked out

// Module hsinc1: the model tables, sized once at start-up from the head of
// the Auxiliary Statement file and never grown.
struct Hsinc1 {
    // Counts (in use) and limits (allocated) of the tables.
    std::int32_t numvc = 0, mmnvc = 0;      // variables
    std::int32_t numcs = 0, mmncs = 0;      // coefficients
    std::int32_t numeq = 0, mmneq = 0;      // equations
    std::int32_t numrd = 0, mmnrd = 0;      // read statements
    std::int32_t numud = 0, mmnud = 0;      // update statements
    std::int32_t numcvc = 0, mmncvc = 0;    // condensed variables
    std::int32_t numbvc = 0, mmnbvc = 0;    // variables with results
    // Pools: used length and allocated size.
    std::int32_t nvcstn = 0, dvcstn = 0;    // VCSTN
    std::int32_t ncsstn = 0, dcsstn = 0;    // CSSTN
    std::int32_t neqstn = 0, deqstn = 0;    // EQSTN
    std::int32_t ncvcsn = 0, dcvcsn = 0;    // CVCSTN
    std::int32_t nbvcsn = 0, dbvcsn = 0;    // BVCSTN
    std::int32_t dcsmvc = 0;                // CSMVC
    std::int32_t tpcsvr = 0, dcsvrs = 0;    // CSVRST
    std::int32_t dimudcvi = 0;              // UDCVI
    std::int32_t topeqoccinfo = 0, dimeqoccinfo = 0;   // EQOCCINFO
    std::int32_t topvcoccinfo = 0, dimvcoccinfo = 0;   // VCOCCINFO, VCOCCSINFO

    // Variable table (allvc, in this order).
    FArray<std::int32_t> vcnind;     // VCNIND, MMNVC+1: arguments
    FArray<std::int32_t> vcstnp;     // VCSTNP: first argument in VCSTN
    FArray<std::int32_t> ncp;        // NCP: components
    FArray<std::int32_t> vcwkst;     // VCWKST, MMNVC+1: start in SIMRES
    FArray<std::int32_t> colbf;      // COLBF
    FArray<std::int32_t> ncsmvc;     // NCSMVC: entries in CSMVC
    FArray<std::int32_t> vcdim;      // VCDIM, MMNVC by 7: argument set sizes
    FArray<std::string> vcnam;       // VCNAM, 15
    FArray<char> vcpgch;             // VCPGCH
    FArray<char> vcstat;             // VCSTAT: c, b, o, s, B
    FArray<char> smnd;               // SMND
    FArray<char> vctp;               // VCTP: p or c
    FArray<std::string> vclb;        // VCLB, 80
    FArray<std::int32_t> vclev;      // VCLEV
    FArray<std::string> vclevc;      // VCLEVC, 16
    FArray<std::int32_t> vcstn;      // VCSTN, DVCSTN (allvcs)
    FArray<std::int32_t> csmvc;      // CSMVC, DCSMVC (allcmv)

    // Coefficient table (allcs).
    FArray<std::int32_t> csnind;     // CSNIND
    FArray<std::int32_t> csstnp;     // CSSTNP
    FArray<std::int32_t> cswkst;     // CSWKST: start in the coefficient memory
    FArray<std::int32_t> csdim;      // CSDIM, MMNCS by 7
    FArray<std::int32_t> ucwkst;     // UCWKST, MMNCS+1: start in UCMEM
    FArray<std::int32_t> dwkpos;     // DWKPOS
    FArray<std::int32_t> csdif;      // CSDIF
    FArray<std::int32_t> csow;       // CSOW (logical)
    FArray<std::int32_t> csmpdm;     // CSMPDM
    FArray<std::int32_t> csmpcd;     // CSMPCD
    FArray<char> cstp;               // CSTP: r or i
    FArray<char> csas;               // CSAS
    FArray<std::string> csnam;       // CSNAM, 12
    FArray<char> csiufm;             // CSIUFM
    FArray<char> cssmch;             // CSSMCH
    FArray<char> cscalc;             // CSCALC
    FArray<char> csnud;              // CSNUD
    FArray<std::string> cslb;        // CSLB, 80
    FArray<std::int32_t> csvrp;      // CSVRP
    FArray<char> cspostsim;          // CSPOSTSIM: y or n
    FArray<std::string> csmptp;      // CSMPTP, 2
    FArray<std::int32_t> csstn;      // CSSTN, DCSSTN (allcss)
    FArray<char> csvrst;             // CSVRST, DCSVRS (alcsvr)
    FArray<std::int32_t> cspos;      // CSPOS, MMNCS: allocated by a generated main program

    // Equation table (alleq).
    FArray<std::int32_t> eqnind;     // EQNIND
    FArray<std::int32_t> eqstnp;     // EQSTNP
    FArray<std::int32_t> neq;        // NEQ: rows
    FArray<std::int32_t> rowbf;      // ROWBF
    FArray<char> eqpgch;             // EQPGCH
    FArray<char> eqstat;             // EQSTAT
    FArray<std::string> eqlb;        // EQLB, 80
    FArray<std::string> eqnam;       // EQNAM, 20
    FArray<std::int32_t> eqnsubmat;  // EQNSUBMAT
    FArray<std::int32_t> eqstn;      // EQSTN, DEQSTN (alleqs)

    // Read-statement table (allrd).
    FArray<std::int32_t> rdfln;      // RDFLN: file read
    FArray<std::int32_t> rddrls;     // RDDRLS
    FArray<std::int32_t> rdcsn;      // RDCSN: coefficient read
    FArray<std::string> rdlnm;       // RDLNM, 70
    FArray<char> rdtxor;             // RDTXOR
    FArray<std::int32_t> rdarg;      // RDARG, MMNRD by 7
    FArray<char> rdinit;             // RDINIT
    FArray<std::string> rdhd;        // RDHD, 4

    // Update-statement table (allud) and its pool (alludcvi).
    // UDLSCN: must hold the number that the update routines pass when
    // they complete an update (the updated coefficient's number), since
    // the arithmetic-error report of a completed update (-120) selects the
    // update statements whose UDLSCN equals it.
    FArray<std::int32_t> udlscn;     // UDLSCN
    FArray<std::int32_t> udncvi;     // UDNCVI
    FArray<std::int32_t> udcvip;     // UDCVIP
    FArray<char> udtp;               // UDTP
    FArray<std::int32_t> udcvi;      // UDCVI, DIMUDCVI

    // Condensed-variable table (allcvc) and its pool (allcvs).
    FArray<std::int32_t> cvcncp;     // CVCNCP
    FArray<std::int32_t> cvcnin;     // CVCNIN
    FArray<std::int32_t> excmp;      // EXCMP
    FArray<std::int32_t> endcmp;     // ENDCMP
    FArray<std::int32_t> shcomp;     // SHCOMP
    FArray<std::int32_t> oncomp;     // ONCOMP
    FArray<std::int32_t> colbfc;     // COLBFC
    FArray<std::string> cvcnam;      // CVCNAM, 15
    FArray<std::string> ovname;      // OVNAME, 15
    FArray<char> cvctp;              // CVCTP
    FArray<std::string> cvclvn;      // CVCLVN, 12
    FArray<std::int32_t> cvcstn;     // CVCSTN, DCVCSN

    // Variables with results (allbvc) and their pool (allbvs).
    FArray<std::int32_t> bvcncp;     // BVCNCP
    FArray<std::int32_t> bvcnin;     // BVCNIN
    FArray<std::string> bvcnam;      // BVCNAM, 15
    FArray<char> bvctp;              // BVCTP
    FArray<char> vclvc1;             // VCLVC1
    FArray<std::int32_t> sbcomp;     // SBCOMP
    FArray<std::string> bvclvn;      // BVCLVN, 12
    FArray<std::int32_t> bvcstn;     // BVCSTN, DBVCSN

    // Occurrence lists (alloccinfo).
    FArray<std::int32_t> eqoccinfo;  // EQOCCINFO, DIMEQOCCINFO
    FArray<std::int32_t> vcoccinfo;  // VCOCCINFO, DIMVCOCCINFO
    FArray<std::int32_t> vcoccsinfo; // VCOCCSINFO, DIMVCOCCINFO

    // Scalars no allocator touches.
    std::string model = services::blanks(8);    // MODEL
    std::string modid = services::blanks(60);   // MODID
    std::int32_t vers = 1;              // VERS
    std::string method = services::blanks(6);   // METHOD
    std::int32_t totrow = 0;            // TOTROW
    std::int32_t totcol = 0;            // TOTCOL
    bool pgdsim = false;                // PGDSIM: the program simulates
    bool echo1 = false;                 // ECHO1
    float zdzval = 0.0f;                // ZDZVAL: 0/0 in formulas
    float ndzval = 0.0f;                // NDZVAL: nonzero/0 in formulas
    std::int32_t kzc = 0;               // KZC
    std::int32_t fmrhsc = 0;            // FMRHSC
    bool scshm = false;                 // SCSHM
    std::int32_t tcndr = 0;             // TCNDR
    std::int32_t docbc = 0;             // DOCBC
    std::int32_t isextp = 0;            // ISEXTP: nonzero during the extrapolation pass
    std::int32_t scpvoc = 0;            // SCPVOC
    std::int32_t ascpv = 0;             // ASCPV
    std::int32_t machf = 0;             // MACHF
    std::int32_t reqf = 0;              // REQF
    // Interpreter stack limits of the HSEN record.
    std::int32_t mxhsrs = 0, mxhsis = 0, mxhslg = 0, mxhsop = 0;
    std::int32_t mxhsin = 0, mxhsrc = 0, mxhsic = 0, mxhsns = 0;
};

// Module hsinc1b: the instruction arrays and evaluation stacks of
// statements interpreted at run time.
struct Hsinc1b {
    std::int32_t mmhsop = 0, mmhsin = 0, mmhsrc = 0, mmhsic = 0;   // alloir
    std::int32_t mmhsrs = 0, mmhsis = 0, mmhslg = 0;               // allril
    FArray<std::string> hsop;        // HSOP, 2: operation codes
    FArray<std::int32_t> hsint;      // HSINT
    FArray<float> hsrc;              // HSRC
    FArray<std::int32_t> hsic;       // HSIC
    FArray<double> rs;               // RS, 50 by MMHSRS
    FArray<std::int32_t> is;         // IS, 50 by MMHSIS
    FArray<std::int32_t> lg;         // LG, 50 by MMHSLG (logical)
    // The words of the interpreter state read by these programs.
    std::int32_t vcno = 0;           // VCNO
    std::int32_t allmax = 0;         // ALLMAX
    std::int32_t neqall = 0;         // NEQALL
    std::int32_t vcssz = 0;          // VCSSZ
};

// Module hsinc5: the run tables.
struct Hsinc5 {
    // Counts (in use) and limits (allocated).
    std::int32_t numst = 0, mmnst = 0;      // sets
    std::int32_t numss = 0, mmnss = 0;      // subsets
    std::int32_t numfl = 0, mmnfl = 0;      // files (NUMFL: the model's logical data files)
    std::int32_t numig = 0, mmnig = 0;      // statements
    std::int32_t numfm = 0, mmnfm = 0;      // formulas
    std::int32_t numin = 0, mmnin = 0;      // index names
    std::int32_t numwr = 0, mmnwr = 0;      // write statements
    std::int32_t numtr = 0, mmntr = 0;      // transfer statements
    std::int32_t dcsrig = 0;                // CSRIG pool size

    // Set table (allst, in this order: 16 arrays).
    FArray<std::int32_t> ssz;        // SSZ: size, -1 until worked out
    FArray<std::int32_t> szub;       // SZUB: room in STEL
    FArray<std::int32_t> stist;      // STIST: first index of generated intertemporal names
    FArray<std::int32_t> elad;       // ELAD: first name in STEL
    FArray<std::int32_t> stiscn;     // STISCN
    FArray<std::int32_t> stiecn;     // STIECN
    FArray<std::int32_t> stisin;     // STISIN
    FArray<std::int32_t> stiein;     // STIEIN
    FArray<char> sttp;               // STTP: n or i
    FArray<char> stelst;             // STELST: f, k or u
    FArray<std::string> stnm;        // STNM, 12
    FArray<std::string> stlb;        // STLB, 80
    FArray<std::string> stistm;      // STISTM, 6
    FArray<std::string> stelhd;      // STELHD, 4
    FArray<std::int32_t> stelfn;     // STELFN
    FArray<char> stpostsim;          // STPOSTSIM

    // Subset table (allss).
    FArray<std::int32_t> ssios;      // SSIOS: intertemporal offset
    FArray<std::int32_t> ssltsn;     // SSLTSN: small set
    FArray<std::int32_t> ssbgsn;     // SSBGSN: big set
    FArray<std::int32_t> ssmpst;     // SSMPST, MMNSS+1: mapping start in SSMP
    FArray<std::int32_t> ssenfn;     // SSENFN
    FArray<std::string> ssenhd;      // SSENHD, 4
    FArray<char> sspostsim;          // SSPOSTSIM

    // File table (allfl).  AFN(i, v) and AFS(i, v), v = 1..9: the actual
    // names and their status letters ('n' none, 'r' open for reading, 'w'
    // open for writing, 'k' closed and kept, 'd' created and closed).
    FArray<std::string> afnTable;    // AFN, 512, MMNFL by 9
    FArray<char> afsTable;           // AFS, MMNFL by 9
    FArray<std::string> fltyp;       // FLTYP, 3: old, new, wuv
    FArray<char> flfm;               // FLFM: h Header Array, t text, g GAMS text
    FArray<char> fludst;             // FLUDST
    FArray<char> flstat;             // FLSTAT: a the model fixes the name
    FArray<char> flspsp;             // FLSPSP
    FArray<std::string> fllnam;      // FLLNAM, 20: logical name
    FArray<std::string> flanam;      // FLANAM, 40
    FArray<std::string> fltoo;       // FLTOO, 3
    FArray<std::int32_t> flrls;      // FLRLS
    FArray<std::int32_t> flsm;       // FLSM (logical)
    FArray<std::string> fludh1;      // FLUDH1, 4
    FArray<std::int32_t> flntru;     // FLNTRU
    FArray<char> fltempcopy;         // FLTEMPCOPY

    // Statement table (allig) and its coefficient pool (allrig).
    FArray<std::int32_t> ncsrig;     // NCSRIG
    FArray<std::string> igtp;        // IGTP, 2
    FArray<char> doig;               // DOIG
    FArray<char> igpostsim;          // IGPOSTSIM
    FArray<std::int32_t> iglno;      // IGLNO
    FArray<std::int32_t> igtbn;      // IGTBN
    FArray<std::int32_t> csrig;      // CSRIG, DCSRIG

    FArray<char> fmhasras;           // FMHASRAS, MMNFM (allfm)
    FArray<std::string> innam;       // INNAM, 12, MMNIN (allin)

    // Write table (allwr) and transfer table (alltr).
    FArray<std::int32_t> wrfln;      // WRFLN
    FArray<std::string> wrhd;        // WRHD, 4
    FArray<char> wrvltp;             // WRVLTP
    FArray<std::int32_t> trfln1;     // TRFLN1: from
    FArray<std::int32_t> trfln2;     // TRFLN2: to
    FArray<std::string> trhd;        // TRHD, 4
    FArray<char> trifheaderexists;   // TRIFHEADEREXISTS

    // The data file held on each data-file channel (RDUN, WRUN of pqun1):
    // entry number (0 none), its version and, for writing, its form.
    std::int32_t lfnord = 0;            // LFNORD
    std::int32_t rdfsno = 0;            // RDFSNO
    std::int32_t lfnowr = 0;            // LFNOWR
    std::int32_t wrfsno = 0;            // WRFSNO
    char lffowr = ' ';                  // LFFOWR

    std::array<std::int32_t, 3> mstsl{};   // MSTSL: steps of each multi-step calculation
    std::int32_t nsubto = 0;               // NSUBTO: number of subtotals

    // The simulation arrays and their limits (simarrays.hpp).  Arrays with
    // a result-column dimension have MMSBT + 1 columns.
    std::int32_t mmncol = 0;        // MMNCOL: entries of the column arrays
    std::int32_t mmnrow = 0;        // MMNROW: rows of CUMCOL and the solve arrays
    std::int32_t mmsbt = 0;         // MMSBT: subtotals
    std::int32_t mbncol = 0;        // MBNCOL: entries of the solution arrays
    std::int32_t tbcol = 0;         // TBCOL: components with results in use
    std::int32_t dmstsl = 1;        // DMSTSL: multi-step calculations
    std::int32_t dim1Mstsol = 0;    // DIM1_MSTSOL
    std::int32_t dim1Lstsol = 0;    // DIM1_LSTSOL
    std::int32_t mmlist = 0;        // MMLIST
    std::int32_t mmshk = 0;         // MMSHK
    std::int32_t mmcomp = 1;        // MMCOMP: largest number of components of one variable
    std::int32_t mmlval = 0;        // MMLVAL
    std::int32_t tlval = 0;         // TLVAL: levels values in use
    std::int32_t dlevres = 0;       // DLEVRES
    std::int32_t dimmv = 0;         // DIMMV
    std::int32_t dvnfga = 0;        // DVNFGA
    std::int32_t dsimrw = 0;        // DSIMRW
    std::int32_t dscal = 0;         // DSCAL
    std::int32_t dkeep1 = 0;        // DKEEP1
    std::int32_t dsim1 = 0;         // rows the solve arrays were allocated for
    std::int32_t newterrDim = 0;    // NEWTERR_DIM
    std::int32_t tnummv = 0;        // TNUMMV
    std::int32_t tvnfga = 0;        // TVNFGA
    std::int32_t tcnlst = 0;        // TCNLST

    FArray<std::int32_t> colptr;    // COLPTR, MMNCOL + 1 (allmnc)
    FArray<float> xshock;           // XSHOCK
    FArray<float> xshoc2;           // XSHOC2
    FArray<float> xshoc3;           // XSHOC3
    FArray<std::int32_t> lhsmap;    // LHSMAP
    FArray<char> env;               // ENV
    FArray<char> shenv;             // SHENV, MMNCOL by MMSBT + 1
    FArray<char> bgset1;            // BGSET1
    FArray<char> sbset1;            // SBSET1
    FArray<char> cpxnap;            // CPXNAP
    FArray<char> cpshap;            // CPSHAP
    FArray<float> cpfsol;           // CPFSOL
    FArray<float> cumcol;           // CUMCOL, MMNROW by MMSBT + 1 (allmnr)
    FArray<std::int32_t> exlst;     // EXLST (allmli)
    FArray<std::int32_t> endlst;    // ENDLST
    FArray<std::int32_t> shlst;     // SHLST
    FArray<std::int32_t> sblist;    // SBLIST
    FArray<float> shock;            // SHOCK (allsh)
    FArray<float> endsol;           // ENDSOL (allbnc)
    FArray<float> pndsol;           // PNDSOL
    FArray<float> fulsol;           // FULSOL (all_sol1)
    FArray<float> cpmsol;           // CPMSOL
    FArray<float> lstsol;           // LSTSOL, DIM1_LSTSOL by MMSBT + 1
    FArray<float> mstsol;           // MSTSOL, DIM1_MSTSOL by MMSBT + 1 by DMSTSL
    FArray<float> levres;           // LEVRES
    FArray<float> mvmaxp;           // MVMAXP (allmv)
    FArray<float> mvmaxc;           // MVMAXC
    FArray<float> mvmeap;           // MVMEAP
    FArray<float> mvmeac;           // MVMEAC
    FArray<std::int32_t> mvsint;    // MVSINT
    FArray<char> mvxtpc;            // MVXTPC
    FArray<std::string> vnfga;      // VNFGA, 6
    FArray<float> prelev;           // PRELEV (alllva)
    FArray<float> pstlev;           // PSTLEV
    FArray<float> prelvi;           // PRELVI
    FArray<float> pstlvi;           // PSTLVI
    FArray<float> simrw;            // SIMRW
    FArray<float> rhs;              // RHS (all_sim1)
    FArray<float> itrefy;           // ITREFY
    FArray<float> itrefr;           // ITREFR
    FArray<float> itrfar;           // ITRFAR
    FArray<float> itrefaccwarnvalues;   // ITREFACCWARNVALUES
    FArray<double> itrfdr;          // ITRFDR
    FArray<std::int32_t> iww;       // IWW, 9n
    FArray<std::int32_t> ikeep1;    // IKEEP1, DKEEP1 = 10n + 7
    FArray<float> rscal;            // RSCAL (all_scal)
    FArray<float> cscal;            // CSCAL
    FArray<float> newterr;          // NEWTERR

    // An entry or version outside the table is a fault of the calling
    // code, never of the user's input: these stop at once, in every build,
    // rather than touch other memory.
    std::string& afn(int i, int v) { return afnTable(checkedFile(i, v), v); }
    const std::string& afn(int i, int v) const { return afnTable(checkedFile(i, v), v); }
    char& afs(int i, int v) { return afsTable(checkedFile(i, v), v); }
    char afs(int i, int v) const { return afsTable(checkedFile(i, v), v); }

private:
    int checkedFile(int i, int v) const;
};

// Module hscomp: the complementarities.
struct Hscomp {
    std::int32_t numcp = 0, mmncp = 0;
    FArray<std::int32_t> cpint;      // CPINT, 11 by MMNCP
    FArray<float> cpreal;            // CPREAL, 2 by MMNCP
    FArray<std::string> cpchar;      // CPCHAR, 63: name in characters 4..23
    FArray<float> cpeactol;          // CPEACTOL
    FArray<float> cpbactol;          // CPBACTOL
    std::int32_t dcpcst = 0;         // DCPCST (allocated by the state checks)
    FArray<std::int32_t> cpcst;      // CPCST
};

Hsinc1& hsinc1();
Hsinc1b& hsinc1b();
Hsinc5& hsinc5();
Hscomp& hscomp();

// Allocators of the model tables: sizes first, each stored in its module
// word before the group is allocated; an array already allocated, or one
// that cannot be had, is "E-Insufficient memory" (status 5014) with the
// allocator's name in the trace.
void allvc(std::int32_t n, ErrMsg& err);
void allvcs(std::int32_t n, ErrMsg& err);
void allcs(std::int32_t n, ErrMsg& err);
void allcss(std::int32_t n, ErrMsg& err);
void alcsvr(std::int32_t n, ErrMsg& err);
void allcmv(std::int32_t n, ErrMsg& err);
void alleq(std::int32_t n, ErrMsg& err);
void alleqs(std::int32_t n, ErrMsg& err);
void allrd(std::int32_t n, ErrMsg& err);
void allud(std::int32_t n, ErrMsg& err);
void alludcvi(std::int32_t n, ErrMsg& err);
void allcvc(std::int32_t n, ErrMsg& err);
void allcvs(std::int32_t n, ErrMsg& err);
void allbvc(std::int32_t n, ErrMsg& err);
void allbvs(std::int32_t n, ErrMsg& err);
// Allocates the occurrence lists of the equations (e entries) and of the
// variables (v entries each), raising each size below 1 to 1.
void alloccinfo(std::int32_t e, std::int32_t v, ErrMsg& err);
// Allocates the instruction arrays of interpreted statements: HSOP, HSINT,
// HSRC and HSIC at the sizes given.
void alloir(std::int32_t op, std::int32_t in, std::int32_t rc, std::int32_t ic, ErrMsg& err);
// Allocates the interpreter's evaluation stacks RS, IS and LG, 50 deep, at
// the sizes given.
void allril(std::int32_t rs, std::int32_t is, std::int32_t lg, ErrMsg& err);
// CSPOS with MMNCS entries (a generated main program's own allocation).
void allcspos(ErrMsg& err);

// Allocators of the run tables without an action letter.
void allig(std::int32_t n, ErrMsg& err);
void allrig(std::int32_t n, ErrMsg& err);
void allfm(std::int32_t n, ErrMsg& err);
void allin(std::int32_t n, ErrMsg& err);
void allwr(std::int32_t n, ErrMsg& err);
void alltr(std::int32_t n, ErrMsg& err);
// The file table: names blank, AFS and FLTEMPCOPY 'n', FLUDST 'n'.
void allfl(std::int32_t n, ErrMsg& err);

// Allocators with an action letter: "p" allocates, "d" frees the group
// (every array must be allocated: the count of those that were not is
// reported through zvderr) and allocates it at the new size, contents
// lost; any other letter is the internal error "E-Unexpected ACTION".
// allst: MMNST = max(1, n), every SSZ -1.
void allst(std::string_view action, std::int32_t n, ErrMsg& err);
// allss: SSIOS and SSMPST(1..n) -9653; SSMPST(n + 1) is set to 1 (the main
// program reads it before the layout).
void allss(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates the complementarity tables (CPINT, CPREAL, CPCHAR and
// the two tolerances, both 0.00002).
void pqalcp(std::string_view action, std::int32_t n, ErrMsg& err);

}  // namespace tables
