// A cache of the collected sample data beside the tool: every test that reads the sample data runs
// `mkdata all`, and drawing and encoding the set takes far longer than packing it. The set is kept
// under a key made from everything that can change it (the tool and the libraries it loaded, the
// data/ folder, the TrueType faces), so a changed input draws the set anew.
#pragma once

#include <memory>
#include <string>

#include "registry.h"

namespace MkData {

class DataCache {
public:
    // Off when THORNVALE_MKDATA_CACHE is "off"; the folder is that variable, else "mkdata-cache"
    // beside the tool.
    explicit DataCache(const DataSet& set);
    ~DataCache();
    DataCache(const DataCache&) = delete;
    DataCache& operator=(const DataCache&) = delete;

    bool Enabled() const { return enabled_; }
    // Fills the set's archives and loose files from the cache; false when it holds no set for
    // the key. Waits while another run is drawing the same set.
    bool Load(DataSet& set);
    // Keeps the set's archives and loose files under the key, dropping sets of other keys.
    void Store(const DataSet& set);

private:
    bool enabled_ = false;
    std::string folder_, key_;
    int lock_ = -1;
};

}  // namespace MkData
