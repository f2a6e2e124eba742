#pragma once

#include <any>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"

namespace ossel {

class User;
class vODataObject;

using UnitList = std::vector<std::shared_ptr<vODataObject>>;
// Entry 0: the top-level trays of the selected domain; entry 1: the sub-trays of the
// selected tray.
using ConceptList = std::array<UnitList, 2>;
// (action, message, dataObject): listeners switch on the action name and ignore the
// actions they do not know. dataObject holds a typed payload or nothing.
using ModelSignal = Signal<const std::string&, const std::string&, const std::any&>;

// The main thread's hub as every scene, manager, component and controller sees it.
class IModel {
 public:
  virtual ~IModel() = default;

  virtual ModelSignal& signal() = 0;

  // The device account; null until start-up has unpacked the worker's reply.
  [[nodiscard]] virtual std::shared_ptr<User> user() const = 0;
  virtual void setUser(std::shared_ptr<User> user) = 0;

  // The ten domain records in id order. Replacing the list notifies nobody: whoever
  // replaces it broadcasts "globalUpdateDomains" afterwards.
  [[nodiscard]] virtual const UnitList& domainList() const = 0;
  virtual void setDomainList(UnitList domains) = 0;

  [[nodiscard]] virtual const ConceptList& conceptList() const = 0;
  virtual ConceptList& conceptList() = 0;
  virtual void setConceptList(ConceptList concepts) = 0;

  // The record of the last search hit, or null.
  [[nodiscard]] virtual std::shared_ptr<vODataObject> searchObject() const = 0;
  virtual void setSearchObject(std::shared_ptr<vODataObject> hit) = 0;

  // Sends the action on signal(); every listener has run when the call returns, so a
  // sender sets the lists first and broadcasts after.
  virtual void broadcastAction(const std::string& action, const std::string& message = "",
                               const std::any& dataObject = {}) = 0;

  // -1 until tutorials have been seen, then 0 to 5.
  [[nodiscard]] virtual int tutorialState() const = 0;
  virtual void setTutorialState(int state) = 0;
};

}  // namespace ossel
