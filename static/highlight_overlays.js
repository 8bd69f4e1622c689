/*
 * Draws one red box per {x, y, width, height} over the page for a
 * screenshot. Argument: {boxes, fixed}: fixed boxes are in viewport
 * coordinates and stay put while the page scrolls; others are in page
 * coordinates. Returns the overlay elements, which the caller removes.
 */
({ boxes, fixed }) => {
  const overlays = [];
  for (const box of boxes) {
    const overlay = document.createElement('div');
    overlay.className = 'screenshot-highlight-overlay';
    Object.assign(overlay.style, {
      position: fixed ? 'fixed' : 'absolute',
      left: `${box.x}px`,
      top: `${box.y}px`,
      width: `${box.width}px`,
      height: `${box.height}px`,
      border: '3px solid red',
      boxSizing: 'border-box',
      pointerEvents: 'none',
      zIndex: '999999',
      margin: '0',
    });
    document.body.appendChild(overlay);
    overlays.push(overlay);
  }
  return overlays;
}
