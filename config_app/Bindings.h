// Small typed adapters between the setting items and the fields of the Settings record.
//
// The items edit integers (a choice edits an option index) and sets of names, while the record
// keeps enumerations, an unsigned colour, a set of names and a map of names to seen marks. These
// adapters read and write each field in its own type, so no item ever reinterprets a field's
// memory as something it is not.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "settings/Config.h"

// An integer view of one field: a number, or the index of an enumeration's value.
struct ChIntBinding {
    std::function<int()> get;
    std::function<void(int)> set;
};

inline ChIntBinding bindInt(int& nField) {
    return {[&nField] { return nField; }, [&nField](int n) { nField = n; }};
}

// The option index of an enumeration whose values are numbered 0 to nCount - 1 in option order.
// An index outside that range leaves the field as it is.
template <typename E>
ChIntBinding bindEnum(E& eField, int nCount) {
    return {[&eField] { return static_cast<int>(eField); },
            [&eField, nCount](int n) {
                if (n >= 0 && n < nCount) eField = static_cast<E>(n);
            }};
}

// A set of lower-case names as a name list edits it.
class ChNameSet {
public:
    virtual ~ChNameSet() = default;
    // In the set's own order (code-unit order).
    virtual std::vector<ChCtring> names() const = 0;
    virtual bool contains(const ChCtring& sName) const = 0;
    virtual void insert(const ChCtring& sName) = 0;
    virtual void erase(const ChCtring& sName) = 0;
};

// [Exclude windows] and [Exclude executables].
class ChStringSetBinding : public ChNameSet {
public:
    explicit ChStringSetBinding(std::set<ChCtring>& set) : m_set(set) {}
    std::vector<ChCtring> names() const override { return {m_set.begin(), m_set.end()}; }
    bool contains(const ChCtring& sName) const override { return m_set.count(sName) != 0; }
    void insert(const ChCtring& sName) override { m_set.insert(sName); }
    void erase(const ChCtring& sName) override { m_set.erase(sName); }

private:
    std::set<ChCtring>& m_set;
};

// [WaitApps]: the names are the keys; a new name starts not yet seen.
class ChWaitAppsBinding : public ChNameSet {
public:
    explicit ChWaitAppsBinding(std::map<ChCtring, bool>& map) : m_map(map) {}
    std::vector<ChCtring> names() const override {
        std::vector<ChCtring> asNames;
        for (const auto& entry : m_map) asNames.push_back(entry.first);
        return asNames;
    }
    bool contains(const ChCtring& sName) const override { return m_map.count(sName) != 0; }
    void insert(const ChCtring& sName) override { m_map.emplace(sName, false); }
    void erase(const ChCtring& sName) override { m_map.erase(sName); }

private:
    std::map<ChCtring, bool>& m_map;
};

// [On Remove]: the names with their actions 0 No Action, 1 Close, 2 Hide. A new name gets Close.
class ChOnRemoveBinding : public ChNameSet {
public:
    explicit ChOnRemoveBinding(std::map<ChCtring, OnRemoveType>& map) : m_map(map) {}
    std::vector<ChCtring> names() const override {
        std::vector<ChCtring> asNames;
        for (const auto& entry : m_map) asNames.push_back(entry.first);
        return asNames;
    }
    bool contains(const ChCtring& sName) const override { return m_map.count(sName) != 0; }
    void insert(const ChCtring& sName) override { m_map.emplace(sName, OnRemoveType::Close); }
    void erase(const ChCtring& sName) override { m_map.erase(sName); }
    // The action of a listed name as its option index; -1 when the name is not listed.
    int action(const ChCtring& sName) const {
        auto it = m_map.find(sName);
        return it == m_map.end() ? -1 : static_cast<int>(it->second);
    }
    void setAction(const ChCtring& sName, int nAction) {
        auto it = m_map.find(sName);
        if (it != m_map.end() && nAction >= 0 && nAction <= 2) it->second = static_cast<OnRemoveType>(nAction);
    }

private:
    std::map<ChCtring, OnRemoveType>& m_map;
};
