/*
 * Asks for one of seven bulk deletes and hands it to the worker when the confirm button is tapped.
 * The dialog type picks a row of a constant table, whose action goes out with the number of the
 * present showing. The answer comes back through onAnswer(), which publishes a changed slice list
 * whether or not the dialog is still up, but touches the dialog only if that showing still stands.
 */
#include "mvc/view/popups/DeleteInfobasePopup.h"

#include <array>

#include "configurations/ModelEvents.h"
#include "mvc/view/popups/DataQueryReply.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

constexpr const char* PROGRESS_PREFIX = "Processing.\n";

constexpr std::array<DeleteInfobasePopup::Kind, 7> KINDS = {{
    {DiririzPopup::TYPE_DELETION, ModelEvents::GLOBAL_DELETE_EVERYTHING,
     "Do you really intend to delete all\nEverything\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_everything"},
    {DiririzPopup::TYPE_DELETION_TABS, ModelEvents::GLOBAL_DELETE_ALL_TABS,
     "Do you really intend to delete all\nTrays\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_trays"},
    {DiririzPopup::TYPE_DELETION_SUBTABS, ModelEvents::GLOBAL_DELETE_ALL_SUBTABS,
     "Do you really intend to delete all\nSubTtrays\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_subtrays"},
    {DiririzPopup::TYPE_DELETION_SNIPPETS, ModelEvents::GLOBAL_DELETE_ALL_SNIPPETS,
     "Do you really intend to delete all\nSnippets\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_snips"},
    {DiririzPopup::TYPE_DELETION_JOTS, ModelEvents::GLOBAL_DELETE_ALL_JOTS,
     "Do you really intend to delete all\nJots\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_jots"},
    {DiririzPopup::TYPE_DELETION_PIXIE, ModelEvents::GLOBAL_DELETE_ALL_PIXIES,
     "Do you really intend to delete all\nPixies\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_pix"},
    {DiririzPopup::TYPE_DELETION_DOMAINS, ModelEvents::GLOBAL_DELETE_ALL_DOMAINS,
     "Do you really intend to delete all\nDomains\nin your Infobase?\n\nThis is not reversible.",
     "Messages/message_delete_slices"},
}};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const DeleteInfobasePopup::Kind* DeleteInfobasePopup::kindOf(int type) {
  for (const Kind& kind : KINDS) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

DeleteInfobasePopup::DeleteInfobasePopup(std::shared_ptr<IModel> model) : DiririzPopup(std::move(model)) {}

void DeleteInfobasePopup::initialize() {
  DiririzPopup::initialize();
  setConfirmSkins(DELETE_SKIN_UP, DELETE_SKIN_DOWN);
  top()->setVisible(false);
}

void DeleteInfobasePopup::onShow() {
  // beginWorking() hides both buttons for a running delete, so the confirm button has to be shown
  // again at the next entrance.
  if (confirmBtn()) confirmBtn()->setVisible(true);
  if (sendBtn()) sendBtn()->setVisible(false);
  DiririzPopup::onShow();
}

void DeleteInfobasePopup::onButtonConfirm() {
  const Kind* kind = kindOf(type());
  if (kind == nullptr) {
    DebugLog::log("DeleteInfobasePopup: type " + std::to_string(type()) + " deletes nothing");
    return;
  }
  beginWorking();
  const std::uint64_t asked = showing();
  // The type is copied because the dialog may be set to another type before the answer arrives;
  // the answer must be judged by the delete that was sent.
  const int deleting = kind->type;
  const bool sent = sendDataQuery(
      kind->action, Value(),
      [this, asked](const Value& values) {
        if (isStillShowing(asked)) updateMessage(PROGRESS_PREFIX + DataQueryReply(values).text());
      },
      [this, asked, deleting](const Value& values) { onAnswer(deleting, asked, DataQueryReply(values)); });
  // False means that the command was not sent, as without a worker manager, so the dialog must not
  // go on waiting for an answer.
  if (!sent) showFailure(asked);
}

void DeleteInfobasePopup::onAnswer(int type, std::uint64_t showing, const DataQueryReply& reply) {
  // This delete answers with the new slice list itself, while the others answer with the text
  // "success"; only the delete of everything then fetches the slices in a second query.
  if (type == TYPE_DELETION_DOMAINS) {
    auto slices = reply.listMember();
    if (!slices) return showFailure(showing);
    publishDomainList(std::move(*slices));
    return closeIfShowing(showing);
  }
  if (!reply.isSuccess()) return showFailure(showing);
  if (type == TYPE_DELETION) return refreshSlicesThenClose(showing);
  closeIfShowing(showing);
}

void DeleteInfobasePopup::onHide() { fadeOut(); }

}  // namespace ossel
