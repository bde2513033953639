-- Helpers of the session scripts (loaded with dofile). Lines the test reads begin with a word in
-- capitals; everything else is for a reader of the log.
function log (...)
	local parts = {}
	for i = 1, select ("#", ...) do parts[#parts + 1] = tostring (select (i, ...)) end
	print (table.concat (parts, " "))
	io.stdout:flush ()
end
function sleep_s (s) ARDOUR.LuaAPI.usleep (math.floor (s * 1e6)) end
function roll_for (seconds)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local waited = 0
	while waited < seconds do
		sleep_s (0.5)
		waited = waited + 0.5
	end
	log ("rolled", seconds, "s: rolling=" .. tostring (Session:transport_rolling ()), "position=" .. Session:transport_sample ())
end
function stop_transport ()
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	local n = 0
	while Session:transport_rolling () and n < 100 do sleep_s (0.1); n = n + 1 end
	log ("stopped: rolling=" .. tostring (Session:transport_rolling ()))
end
-- The plug-in's own value of parameter n (read from the plug-in, not Ardour's copy).
function pval (pi, n)
	local v, t = ARDOUR.LuaAPI.get_plugin_insert_param (pi, n, true)
	if not t[3] then return nil end
	return v
end
function find_plugin (route, name)
	local i = 0
	while true do
		local p = route:nth_plugin (i)
		if p:isnil () then return nil end
		if p:name () == name then return p end
		i = i + 1
	end
end
-- The parameter number of the control input labelled `label`, or nil.
function param_by_label (plug, label)
	for i = 0, plug:parameter_count () - 1 do
		local port, t = plug:nth_parameter (i, true)
		if t[2] and plug:parameter_is_input (port) and plug:parameter_is_control (port) then
			local _, d = plug:get_parameter_descriptor (port, ARDOUR.ParameterDescriptor ())
			if d[2].label == label then return i end
		end
	end
	return nil
end
