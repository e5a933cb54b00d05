// A simulating model's storage made from its shape tables written as groups.
//
// A model with hundreds of coefficients writes its shape table as groups:
// the numbers that share one element type and one list of extents.  The
// model gives its groups, the numbers it updates and its sizes as a
// ModelTables; a ModelStorage expands them into the shape tables and holds
// the three storages (coefficients, update arrays, variable values) the
// program keeps for the whole process, each made on its first use and
// released at the start of every run.
//
//     driver::ModelStorage& modelStorage()
//     {
//         static driver::ModelStorage s(kTables);
//         return s;
//     }
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "driver/genstorage.hpp"

namespace driver {

// Numbers sharing one element type and one list of extents.  A pair {a, b}
// with b > 0 is the range a to b; {a, 0} is a alone.  No extents: a single
// value.
struct ShapeGroup {
    std::initializer_list<std::pair<int, int>> numbers;
    std::initializer_list<Extent> extents;
    ElementType type = ElementType::real;
};

// The row of number `number` (1 upward) in `table`: its type and extents.
void putShape(std::vector<CoefficientShape>& table, int number, std::initializer_list<Extent> extents,
              ElementType type = ElementType::real);
// Every number of every group.
void putShapes(std::vector<CoefficientShape>& table, std::span<const ShapeGroup> groups);

// A model's storage as data.  The coefficients are numbered 1 to
// `coefficients`, split after `firstModuleLast` into two modules (a module
// holds at most 300 arrays); a variable without a group keeps no values.
struct ModelTables {
    std::int32_t coefficients = 0;
    std::int32_t firstModuleLast = 0;
    std::int32_t variables = 0;
    std::span<const ShapeGroup> firstModule;
    std::span<const ShapeGroup> secondModule;
    // Rows the groups do not give, put after them (null: none).
    void (*furtherCoefficients)(std::vector<CoefficientShape>& table) = nullptr;
    std::span<const ShapeGroup> variableGroups;
    // The coefficients the model updates, in increasing order.
    std::span<const std::int32_t> updated;
};

// The trace names of a model split into two modules, the second's
// procedures numbered 2 ("SSAL1C2   " ...); a release cannot fail, so none
// is reported.
StorageProfile twoModuleProfile(std::span<const StorageModule> modules);

class ModelStorage {
public:
    explicit ModelStorage(const ModelTables& tables);
    ModelStorage(const ModelStorage&) = delete;
    ModelStorage& operator=(const ModelStorage&) = delete;
    ~ModelStorage();

    // One row per coefficient (CSNO 1 upward in order), per updated
    // coefficient (an update array has its coefficient's shape) and per
    // variable with values (in increasing number).
    const std::vector<CoefficientShape>& shapeTable();
    const std::vector<CoefficientShape>& updateTable();
    const std::vector<CoefficientShape>& variableTable();
    std::span<const std::int32_t> updatedCoefficients() const { return tables_.updated; }

    // The trace names and the module split.
    StorageProfile profile() const { return profile_; }

    CoefficientStorage& storage();
    UpdateStorage& updates();
    VariableStorage& variables();
    // The storage procedures every program links, with the full zveqn1.
    void install();

private:
    ModelTables tables_;
    std::array<StorageModule, 2> modules_;
    StorageProfile profile_;   // over modules_
    std::unique_ptr<const std::vector<CoefficientShape>> shapes_;
    std::unique_ptr<const std::vector<CoefficientShape>> updateShapes_;
    std::unique_ptr<const std::vector<CoefficientShape>> variableShapes_;
    std::unique_ptr<CoefficientStorage> storage_;
    std::unique_ptr<UpdateStorage> updates_;
    std::unique_ptr<VariableStorage> variables_;
};

}  // namespace driver
