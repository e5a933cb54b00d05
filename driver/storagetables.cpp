/*
 * Expands a model's grouped shape lists into flat tables, one row per number, and builds the
 * coefficient, update and variable storages from them. Each table and storage is made on first
 * request and then kept, so later calls return the same object. The update table is selected from
 * the coefficient table, so asking for it first builds that one too. install() makes all three
 * storages and hands their procedures to the model access layer.
 */
#include "driver/storagetables.hpp"

#include "modelaccess/storage.hpp"

namespace driver {

void putShape(std::vector<CoefficientShape>& table, int number, std::initializer_list<Extent> extents,
              ElementType type)
{
    // Row index is number - 1 with no range check, so number must lie in 1 to table.size().
    // Extents past the new rank are left as they were.
    CoefficientShape& s = table[static_cast<std::size_t>(number - 1)];
    s.csno = number;
    s.type = type;
    s.rank = static_cast<int>(extents.size());
    int d = 0;
    for (const Extent& e : extents) s.extents[static_cast<std::size_t>(d++)] = e;
}

void putShapes(std::vector<CoefficientShape>& table, std::span<const ShapeGroup> groups)
{
    // The pair {3, 5} fills rows 3, 4 and 5, while {7, 0} fills row 7 alone. A number given twice
    // takes its later group's type and rank.
    for (const ShapeGroup& g : groups)
        for (const auto& [a, b] : g.numbers)
            for (int n = a; n <= (b > 0 ? b : a); ++n) putShape(table, n, g.extents, g.type);
}

StorageProfile twoModuleProfile(std::span<const StorageModule> modules)
{
    StorageProfile p;
    p.ssal1cName = "SSAL1C";
    p.ssalacName = "SSALAC";
    p.ssctpName = "SSCTP     ";
    p.ssdaacName = "SSDAAC";
    p.ssdaacReportsRelease = false;
    p.modules = modules;
    p.ssalucName = "SSALUC    ";
    p.ssutpName = "SSUTP     ";
    p.ssdaucName = "SSDAUC";
    p.ssalvcName = "SSALVC    ";
    p.ssvtpName = "SSVTP     ";
    p.ssdavcName = "SSDAVC";
    return p;
}

// profile_ keeps a span over modules_, so modules_ must stay declared before it. With
// firstModuleLast 300, the second module starts at 301.
ModelStorage::ModelStorage(const ModelTables& tables)
    : tables_(tables),
      modules_{{{1, tables.firstModuleLast, "SSAL1C1   ", "SSCTP1    ", "SSUTP1    ", "SSALUC1   "},
                {tables.firstModuleLast + 1, tables.coefficients, "SSAL1C2   ", "SSCTP2    ", "SSUTP2    ",
                 "SSALUC2   "}}},
      profile_(twoModuleProfile(modules_))
{
}

ModelStorage::~ModelStorage() = default;

const std::vector<CoefficientShape>& ModelStorage::shapeTable()
{
    if (!shapes_) {
        auto table = std::make_unique<std::vector<CoefficientShape>>(static_cast<std::size_t>(tables_.coefficients));
        putShapes(*table, tables_.firstModule);
        putShapes(*table, tables_.secondModule);
        // Runs after both groups, so it can also overwrite rows they set.
        if (tables_.furtherCoefficients != nullptr) tables_.furtherCoefficients(*table);
        shapes_ = std::move(table);
    }
    return *shapes_;
}

const std::vector<CoefficientShape>& ModelStorage::updateTable()
{
    if (!updateShapes_)
        updateShapes_ = std::make_unique<const std::vector<CoefficientShape>>(selectShapes(shapeTable(), tables_.updated));
    return *updateShapes_;
}

const std::vector<CoefficientShape>& ModelStorage::variableTable()
{
    if (!variableShapes_) {
        std::vector<CoefficientShape> table(static_cast<std::size_t>(tables_.variables));
        putShapes(table, tables_.variableGroups);
        auto kept = std::make_unique<std::vector<CoefficientShape>>();
        // Dropping unfilled rows breaks the index rule: with only variables 1 and 3 grouped, index
        // 1 holds number 3.
        for (const CoefficientShape& s : table)
            if (s.csno != 0) kept->push_back(s);
        variableShapes_ = std::move(kept);
    }
    return *variableShapes_;
}

namespace {

// The storage in `made`, made on first use from its rows and released at
// the start of every run.
template <class Storage>
Storage& madeOnce(std::unique_ptr<Storage>& made, const std::vector<CoefficientShape>& rows,
                  const StorageProfile& profile)
{
    if (!made) {
        // Registered only on creation, so each storage is registered once.
        made = std::make_unique<Storage>(rows, profile);
        (void)releaseAtEachRun(*made);
    }
    return *made;
}

}  // namespace

CoefficientStorage& ModelStorage::storage() { return madeOnce(storage_, shapeTable(), profile_); }

UpdateStorage& ModelStorage::updates() { return madeOnce(updates_, updateTable(), profile_); }

VariableStorage& ModelStorage::variables() { return madeOnce(variables_, variableTable(), profile_); }

void ModelStorage::install()
{
    modelaccess::StorageProcedures p = storage().procedures(&updates(), &variables());
    // Must be set before p is moved away below.
    p.zveqn1 = &modelaccess::zveqn1Full;
    modelaccess::setStorageProcedures(std::move(p));
}

}  // namespace driver
