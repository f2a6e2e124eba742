#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace ossel {

// A temporary folder for one benchmark program, emptied on reset() and removed at
// the end; the given subfolders are made again at every reset().
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name, std::initializer_list<std::string> subfolders = {});
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  void reset() const;
  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

  // The schema statements of the shipped database script.
  static Value schemaStatements();
  // The statement that adds 100,000 units over the ten slices: "needle" in 10 names,
  // "item 99" in 1,111.
  static constexpr const char* HUNDRED_THOUSAND_UNITS =
      "with recursive seq(x) as (select 1 union all select x + 1 from seq where x < 100000) "
      "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
      "nRegionId,nPrice,sPixieList,sChildTypes,sUid) select 1 + x % 10, x % 4, "
      "case when x % 10000 = 7 then 'a needle ' || x else 'item ' || x end, 'item ' || x, "
      "x % 50, '', '', 1, x % 50, 1.5, 'null', '[]', 'uid' || x from seq;";

 private:
  std::filesystem::path _path;
  std::vector<std::string> _subfolders;
};

}  // namespace ossel
