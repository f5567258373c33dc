// Roles that the window and the engine treat specially.
//
// The window routes pointer motion to a menu bar, keeps menu-bar menus alive
// when their popup closes, docks a status bar to the bottom edge and keeps
// the margins of stretching panels on resize. The widgets that play these
// roles implement the interfaces below as a second base, and the window
// finds them by cross-casting, as the engine finds IEditable.
#pragma once

// A menu bar whose top entries open popup menus.
class IMenuBar {
 public:
  virtual ~IMenuBar() = default;
  // Index of the open top menu, -1 when none is open.
  virtual int openMenuIndex() const = 0;
  // Forgets the open top menu (index -1) and redraws; the popups themselves
  // are closed by the window.
  virtual void resetOpenMenu() = 0;
  // Index of the top entry at the absolute point, -1 for none.
  virtual int hitTopIndex(int x, int y) const = 0;
  // Opens the top menu with that index (closing the one open before).
  virtual void openTopMenuIndex(int index) = 0;
  // Alt with an entry's mnemonic pressed while no popup is open, whatever
  // has the focus: opens that entry and returns true, or leaves the key to
  // the focused widget by returning false.
  virtual bool openByMnemonic(int key, unsigned modifiers) {
    (void)key;
    (void)modifiers;
    return false;
  }
};

// A popup menu that belongs to a menu bar: closing it only takes it out of
// the window; the menu bar keeps and reuses it.
class IMenuBarMenu {
 public:
  virtual ~IMenuBarMenu() = default;
  virtual bool ownedByMenuBar() const = 0;
};

// A bar that stays docked to the window's bottom edge (the status bar).
class IBottomDocked {
 public:
  virtual ~IBottomDocked() = default;
};

// A panel that keeps its right and/or bottom margin when the window is
// resized (the cairo panel with its stretch flags).
class IStretchable {
 public:
  virtual ~IStretchable() = default;
  virtual bool stretchesHorizontally() const = 0;
  virtual bool stretchesVertically() const = 0;
};
