/*
 * Base handlers of a modal dialog: accept and cancel both end it with their own result id, and
 * commands are ignored.
 */
#include "GuiDialog.h"

#include "GuiEngine.h"

void GuiDialog::onAccept() { closeModal(GUI_ID_MODAL_OK); }
void GuiDialog::onCancel() { closeModal(kCancelledResult); }
void GuiDialog::onCommand(GuiEvent&) {}

void GuiDialog::closeModal(int result) {
  GuiEngine* owner = engine;  // the handler may destroy this dialog at once
  // A second close, or a close of a dialog that is not the modal one, does nothing.
  if (!owner || owner->modalWindow != this) return;
  owner->modalWindow = nullptr;
  GuiEngine::requestFrame();
  owner->activeEditable = owner->savedEditable;
  owner->savedEditable = nullptr;
  dispatchCommand(GUI_CMD_MODAL_CLOSED, result, 0, this);
}
