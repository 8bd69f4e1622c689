/*
 * Finds a snapshot element again in the live page and acts on it at the DOM
 * level, in one evaluation: no mouse, keyboard, scrolling or waiting.
 *
 * Argument: {node: {frame_chain, shadow_host_xpath, shadow_internal_path,
 * xpath_local, cross_origin_frame}, action_data: {type: "click"|"set_text",
 * value}}. Returns {success, action_name, value} or {success: false,
 * category, message, stack}.
 */
({ node, action_data: action }) => {
  const fail = (category, message, stack) => ({ success: false, category, message, stack });

  const firstByXpath = (doc, xpath) =>
    doc.evaluate(xpath, doc, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;

  // Replaces the content through the element's own setter, then tells the
  // page's listeners as a user edit would, without any key events.
  const enterText = (el, write) => {
    el.focus();
    write();
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
    el.blur();
  };

  try {
    if (!action || !action.type) return fail('bad_input', 'Missing or invalid action_data');
    const locator = node || {};

    let doc = document;
    for (const frameXpath of locator.frame_chain || []) {
      const frame = firstByXpath(doc, frameXpath);
      if (!frame) return fail('stale_frame', `Frame element not found: ${frameXpath}`);
      let inner;
      try {
        inner = frame.contentDocument || (frame.contentWindow && frame.contentWindow.document);
      } catch (e) {
        return fail('cross_origin', `Cannot access iframe: ${e.message}`);
      }
      if (!inner) return fail('stale_frame', `Frame has no accessible contentDocument: ${frameXpath}`);
      doc = inner;
    }

    let el;
    if (locator.shadow_host_xpath) {
      const host = firstByXpath(doc, locator.shadow_host_xpath);
      if (!host || !host.shadowRoot) return fail('not_found', 'Shadow host not found');
      el = host.shadowRoot.querySelector(locator.shadow_internal_path);
      if (!el) return fail('not_found', 'Shadow element not found');
    } else {
      el = firstByXpath(doc, locator.xpath_local);
    }
    if (!el) return fail('not_found', 'Target element not found');
    if (!el.isConnected) return fail('stale_element', 'Element detached from DOM');

    if (action.type === 'click') {
      el.click();
      return { success: true, action_name: 'click' };
    }
    if (action.type === 'set_text') {
      const value = action.value === undefined || action.value === null ? '' : String(action.value);
      const tag = el.localName;
      if (tag === 'input' || tag === 'textarea') {
        const type = (el.getAttribute('type') || '').toLowerCase() || 'text';
        if (['checkbox', 'radio', 'range', 'color', 'file'].includes(type)) {
          return fail('unsupported_type', `set_text not valid for input type: ${type}`);
        }
        enterText(el, () => { el.value = value; });
        return { success: true, action_name: 'set_text', value: el.value };
      }
      if (el.isContentEditable) {
        enterText(el, () => { el.textContent = value; });
        return { success: true, action_name: 'set_text', value: el.textContent };
      }
      return fail('not_interactive', 'Element not text-editable');
    }
    return fail('unsupported_type', `Unsupported action type: ${action.type}`);
  } catch (e) {
    return fail('action_failed', e && e.message !== undefined ? e.message : String(e),
      e && e.stack);
  }
}
