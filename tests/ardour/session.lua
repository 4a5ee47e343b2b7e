-- Drives a headless Ardour session for run.sh (luasession SCRIPT MODE ARGS...):
--   create DIR NAME RATE BLOCK FRAMES OUT.wav PLUGIN PROGRAM [INDEX=VALUE...]
--     A new session with one MIDI track: the pattern source, then PLUGIN
--     started on its factory PROGRAM with the given parameter values. Saved,
--     then exported (frames 0..FRAMES, BLOCK-frame cycles) to OUT.wav.
--   reopen DIR NAME RATE BLOCK FRAMES OUT.wav
--     The saved session loaded, saved again untouched, then exported the
--     same way.
-- Prints "session: ..." lines and exits 0 only when every step worked.

local FLOAT_WAV_PRESET = "6b7f3c2e-1f0a-4d7e-9c3b-5a2e8d4f1c02" -- export/float-wav.preset

local function say (...) print ("session: " .. string.format (...)) end

local function start_engine (rate, block)
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend, "no dummy audio backend")
	backend:set_device_name ("Silence")
	backend:set_sample_rate (rate)
	backend:set_buffer_size (block)
	assert (AudioEngine:start (false) == 0, "audio engine did not start")
end

local function find_plugin (name)
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.LXVST and p.name == name then return p end
	end
	error ("Ardour lists no LXVST plug-in named " .. name)
end

local function factory_preset (info, program)
	local uri = string.format ("VST:%s:%04d", info.unique_id, program)
	for preset in info:get_presets ():iter () do
		if preset.uri == uri then return preset end
	end
	error ("no factory program " .. uri)
end

local function processor_index (track, name)
	for i = 0, 32 do
		local proc = track:nth_processor (i)
		if proc:isnil () then break end
		if proc:name () == name then return i end
	end
	return nil
end

local function set_parameters (proc, plugin, assignments)
	local count = plugin:parameter_count ()
	for _, text in ipairs (assignments) do
		local index, value = text:match ("^(%d+)=([%d.]+)$")
		index, value = tonumber (index), tonumber (value)
		-- Ardour crashes on an index past the end: check it first.
		assert (index and value and index < count, "bad parameter assignment " .. text)
		assert (ARDOUR.LuaAPI.set_processor_param (proc, index, value), "cannot set parameter " .. text)
	end
end

local function save ()
	assert (Session:save_state ("", false, false, false, false, false) == 0, "session not saved")
end

local function export (path, frames)
	local folder, name = path:match ("^(.*)/([^/]+)%.wav$")
	local e = Session:simple_export ()
	e:set_folder (folder)
	e:set_name (name)
	e:set_range (0, frames)
	assert (e:set_preset (FLOAT_WAV_PRESET), "float WAV export preset not found")
	assert (e:check_outputs (), "nothing to export")
	assert (e:run_export (), "export failed")
end

local function create (dir, name, rate, frames, out, plugin_name, program, assignments)
	assert (create_session (dir, name, rate), "cannot create the session")
	local info = find_plugin (plugin_name)
	say ("plugin %s: type LXVST, category %s, %d audio inputs, %d audio outputs, %d MIDI inputs",
		info.name, info.category, info.n_inputs:n_audio (), info.n_outputs:n_audio (), info.n_inputs:n_midi ())
	local preset = factory_preset (info, program)
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, info, preset, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	assert (tracks:size () == 1, "no MIDI track")
	local track = tracks:front ()

	local source = ARDOUR.LuaAPI.new_luaproc (Session, "KT Pattern Source")
	assert (not source:isnil (), "pattern source script not found")
	assert (track:add_processor_by_index (source, 0, nil, true) == 0, "pattern source not added")
	local at = processor_index (track, plugin_name)
	local source_at = processor_index (track, "KT Pattern Source")
	assert (at, "the track has no " .. plugin_name)
	assert (source_at and source_at < at, "the pattern source does not feed the plug-in")
	local proc = track:nth_processor (at)

	local plugin = proc:to_insert ():plugin (0)
	set_parameters (proc, plugin, assignments)
	say ("track %s: program '%s', %d parameters", track:name (), plugin:last_preset ().label, plugin:parameter_count ())
	save ()
	say ("saved %s/%s.ardour", dir, name)
	export (out, frames)
	say ("exported %s (%d frames)", out, frames)
end

local function reopen (dir, name, frames, out)
	assert (load_session (dir, name), "cannot load the session")
	save ()
	say ("reopened and saved %s/%s.ardour", dir, name)
	export (out, frames)
	say ("exported %s (%d frames)", out, frames)
end

local mode, dir, name = arg[1], arg[2], arg[3]
local rate, block, frames, out = tonumber (arg[4]), tonumber (arg[5]), tonumber (arg[6]), arg[7]
local ok, err = pcall (function ()
	assert (rate and block and frames and out, "usage: session.lua create|reopen DIR NAME RATE BLOCK FRAMES OUT.wav ...")
	start_engine (rate, block)
	if mode == "create" then
		local assignments = {}
		for i = 10, #arg do assignments[#assignments + 1] = arg[i] end
		create (dir, name, rate, frames, out, arg[8], tonumber (arg[9]), assignments)
	elseif mode == "reopen" then
		reopen (dir, name, frames, out)
	else
		error ("unknown mode " .. tostring (mode))
	end
end)
if not ok then say ("FAILED: %s", tostring (err)) end
-- Leave without closing the session: in this Ardour, collecting the export
-- object while the session closes can corrupt the heap.
AudioEngine:stop (false)
os.exit (ok and 0 or 1)
