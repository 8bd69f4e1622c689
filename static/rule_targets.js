/*
 * The boxes of the elements that accessibility rules flagged, in viewport
 * coordinates, after scrolling the first element into view. Argument:
 * {targets}: each target is the rule engine's list of selectors, one per
 * document from the top one down (the element's own last); a selector that
 * is itself a list crosses open shadow roots. An element inside a frame this
 * document cannot enter (another origin) is shown by its frame's box.
 * Targets that no longer resolve are left out.
 */
({ targets }) => {
  const find = (root, selector) => {
    const parts = Array.isArray(selector) ? selector : [selector];
    let scope = root;
    let node = null;
    for (const part of parts) {
      if (!scope) return null;
      try {
        node = scope.querySelector(part);
      } catch (error) {
        return null;
      }
      if (!node) return null;
      scope = node.shadowRoot;
    }
    return node;
  };
  // The frame elements leading to the element, then the element itself.
  const chainOf = (target) => {
    const chain = [];
    let doc = document;
    for (const selector of target) {
      const node = find(doc, selector);
      if (!node) return chain.length ? chain : null;
      chain.push(node);
      let inner = null;
      try {
        inner = node.contentDocument;
      } catch (error) {
        inner = null;
      }
      if (!inner) break;
      doc = inner;
    }
    return chain;
  };
  const boxOf = (chain) => {
    let x = 0;
    let y = 0;
    for (const frame of chain.slice(0, -1)) {
      const rect = frame.getBoundingClientRect();
      x += rect.left + frame.clientLeft;
      y += rect.top + frame.clientTop;
    }
    const rect = chain[chain.length - 1].getBoundingClientRect();
    return { x: x + rect.left, y: y + rect.top, width: rect.width, height: rect.height };
  };
  const chains = targets.map(chainOf).filter((chain) => chain && chain.length);
  if (chains.length) chains[0][chains[0].length - 1].scrollIntoView({ block: 'center' });
  return chains.map(boxOf);
}
